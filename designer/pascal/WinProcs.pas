{ Stand-in for the 16-bit Windows unit the generated uses clause names; nothing in a generated unit needs it. }
unit WinProcs;

interface

implementation

end.
