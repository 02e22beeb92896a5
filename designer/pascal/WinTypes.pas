{ A written unit names WinTypes in its uses clause and needs nothing of it. Windows-style types for your own code: LCLType (HWND, HDC, VK_ keys) and Types (TRect, TPoint). }
unit WinTypes;

interface

implementation

end.
