#pragma once

namespace sigcalc {

// Stands in for the PC keyboard's key-at-a-time delivery: puts the terminal on the input
// into raw mode and puts it back on every way out, fatal signals included.
class RawTerminal {
public:
    // Leaves `fd` alone when it is not a terminal.
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool IsTerminal() const { return isTerminal; }
    void Restore();

private:
    bool isTerminal = false;
};

}  // namespace sigcalc
