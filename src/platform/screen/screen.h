// The screen operations of the program's own code.
//
// Each call is written to the trace (when one is kept) exactly as the caller
// passed it, then applied to the virtual screen. Results are of no interest
// to the program, so there are none.
#pragma once

#include <cstdint>

void SetMode(int mode);
void SetTextColour(int index);
void SetBackground(std::int32_t value);
void SetDrawColour(int index);
void ClearScreen(int control);
void SetTextCell(int row, int column);
void WriteText(const char* bytes, int length);
void MoveTo(double x, double y);
void LineTo(double x, double y);
void DrawBox(int control, double x1, double y1, double x2, double y2);
