#pragma once
// The terminal in raw mode while the program runs, and put back on every way out.

namespace sigcalc {

// Stands in for the PC keyboard's key-at-a-time delivery: puts the terminal on the input
// into raw mode and puts it back on every way out, fatal signals included; a stop puts it
// back too, and the continue that follows makes it raw again.
class RawTerminal {
public:
    // Leaves `fd` alone when it is not a terminal.
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool IsTerminal() const { return isTerminal_; }
    // For good: nothing makes it raw again.
    void Restore();

private:
    bool isTerminal_ = false;
};

}  // namespace sigcalc
