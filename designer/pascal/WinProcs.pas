{ A written unit names WinProcs in its uses clause and needs nothing of it. Windows-style calls for your own code: LCLIntf (SendMessage, InvalidateRect, GetDC). }
unit WinProcs;

interface

implementation

end.
