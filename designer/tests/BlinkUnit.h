#pragma once
// The unit written for the blinking label: path C:\WORK\BLINK.PAS, class
// TBlinkLabel on TGraphicControl, page "Samples", comment "Blinking label",
// Interval (Integer, FInterval, SetInterval, 500, published) and Running
// (Boolean, GetRunning, no write, no default, public).

#include <initializer_list>
#include <string>
#include <string_view>

namespace torwick::testing {

// Rows each followed by CR LF; "\n" inside a row is a lone LF.
inline std::string Rows(std::initializer_list<std::string_view> rows)
{
    std::string text;
    for (std::string_view row : rows) (text += row) += "\r\n";
    return text;
}

inline const std::string BlinkUnit = Rows({
    "Unit BLINK;\n",
    "{Blinking label}\n",
    "interface\n",
    "uses SysUtils, WinTypes, WinProcs, Messages, Classes,",
    "     Graphics, Controls, Forms, Dialogs, StdCtrls;\n",
    "type",
    "TBlinkLabel= class(TGraphicControl)",
    "private",
    "  FInterval:Integer;",
    "  FRunning:Boolean;",
    "  procedure SetInterval( const Value : Integer);",
    "  function GetRunning : Boolean;",
    "\npublic",
    "  constructor Create(AOwner : TComponent); override;",
    "  property Running : Boolean read GetRunning;",
    "\npublished",
    "  property Interval : Integer read FInterval write SetInterval default 500;",
    "end;",
    "\nprocedure Register;\n",
    "implementation",
    "\nprocedure Register;",
    "begin",
    "  RegisterComponents('Samples',[TBlinkLabel]);",
    "end;",
    "\nconstructor TBlinkLabel.Create(AOwner:TComponent);",
    "begin",
    "  inherited Create(AOwner);",
    "   Interval:=500;",
    "  { your code here }",
    "end;",
    "\nprocedure TBlinkLabel.SetInterval(const Value : Integer);",
    "begin",
    "  FInterval:=Value;",
    "end;",
    "\nfunction TBlinkLabel.GetRunning : Boolean;",
    "begin",
    "  result:=FRunning;",
    "end;",
    "\nend.",
});

}  // namespace torwick::testing
