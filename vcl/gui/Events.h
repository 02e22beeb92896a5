#pragma once
// The platform's event types: a handler is a plain function object that the
// form binds to a control; the control calls it by the event rules.

#include <QObject>

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace vcl {

using TObject = QObject;
using Word = std::uint16_t;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The modifier keys held while a key goes down.
enum class TShift : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using enum TShift;

class TShiftState {
public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShift> keys)
    {
        for (const TShift key : keys) bits_ |= static_cast<unsigned>(key);
    }
    TShiftState& Include(TShift key)
    {
        bits_ |= static_cast<unsigned>(key);
        return *this;
    }
    friend bool operator==(TShiftState, TShiftState) = default;

private:
    unsigned bits_ = 0;
};

// Key is the platform's virtual key code; a handler that sets it to 0 swallows the key.
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;

enum class TCloseAction { caNone, caHide, caFree };
using enum TCloseAction;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// Virtual key codes the program names.
inline constexpr Word VK_BACK = 8;
inline constexpr Word VK_TAB = 9;
inline constexpr Word VK_RETURN = 13;
inline constexpr Word VK_ESCAPE = 27;
inline constexpr Word VK_DELETE = 46;

}  // namespace vcl
