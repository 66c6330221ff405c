// The display's interface to the kernel and the components.
// Owns: the display state phaseFive (created at the display's start, destroyed
// first at the end of the run), the pane operations that components draw
// their values with, and the display points the run loop passes through.
// The kernel and components know only these calls; every drawing call does
// nothing while no display is open.
#ifndef TOVRIN_DISPLAY_H
#define TOVRIN_DISPLAY_H

#include "tovrin_signal.h"

class PhaseFive;
extern PhaseFive* phaseFive;

// Driver steps.
void displayStart();  // creates phaseFive, opens the window, applies -z
void displayEnd();    // destroys phaseFive and closes the window

// Display points of the run loop, in the order the loop passes them.
void displayStartupDrawing();
void displayPausePoll();
void displayStatusLine();
void displayPaneDrawing(int cind);
void displayValueBoxes();
void displayPoll();
void displayWaitPoll();  // returns after the window has no pending event
// The slowed run's wait: at most ms milliseconds, ended early when the
// window has an event to take (left for the wait poll). Without a window
// it sleeps, ended early only by a caught signal.
void displayWaitFor(int ms);
// True when an X protocol error has been reported since the window was
// made: the run's start-up then ends the run as such an error does during
// the run.
bool displayProtocolError();
// Called by the run loop only when nothing can change until the operator
// acts (paused, or settled at full speed): returns once the window has an
// event to take. Without a window no event can come, and it returns only
// after a caught signal (an uncaught one, Control-C, ends the process).
void displayWaitForEvent();

// Pane operations for the components' pane hooks.
void drawPane(int x, int y, int w, int h, SignalValue sv, bool is_probe, float shrinkFactor);
void drawPane_byte_h(int x, int y, int w, int h, SignalValue* sv, bool is_probe,
                     float shrinkFactor);
void drawPane_byte(int x, int y, int w, int h, SignalValue* sv, bool is_probe, float shrinkFactor);

// True when a component is drawn at the present display level.
bool componentVisible(int cind);

#endif
