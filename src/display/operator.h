// The operator's keys and mouse: what a decoded window event does.
// Owns: the function-key and cursor-key operations (also replayed from the
// -F and -K strings), the character-key dispatch to control operations and
// switch keys, and the mouse state of the window input (drag zone, last
// pointer position, remembered corner). Called by the run's polls through
// anyWindowEvents; changes the kernel's control flags, PhaseFive's flags
// and view, and calls the switches' key hooks.
#ifndef TOVRIN_OPERATOR_H
#define TOVRIN_OPERATOR_H

void FunctionKeyOperate(int keyChar);
void CursorKeyOperate(int keyChar);
// A typed character, as a signed value (characters above 127 are negative).
void CharacterKeyOperate(int keyChar);

// Takes and handles one pending window event; 0 when there was none (or
// it reduced to nothing), else 1.
int anyWindowEvents();
// Handles one event as checkEvent decoded it (exposures, the window's end,
// the close request and the input kinds); returns as anyWindowEvents does.
int windowEventHandle(int eventType, int keyChar);
// Handles one decoded event: kind 1 character, 2 function key, 3 cursor
// key, 8 button press, 9 button release, 10 motion (see Windex::checkEvent).
void windowEventOperate(int eventType, int keyChar);

// Mouse state of the window input, kept between events.
struct WindowInputState {
    int panState = 0;  // grab zone of the button-1 drag under way, 0 when none
    int lastPanX = 0, lastPanY = 0;
    int viewXlast = 0, viewYlast = 0;  // corner remembered by button 1 (old mode)
};
extern WindowInputState windowInput;

#endif
