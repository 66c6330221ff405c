// Writes the contents of an X window as a binary PPM image on standard
// output: xshot <window id>. Used by tools/screenshot to make the README's
// picture of the running simulator.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: xshot <window id>\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "xshot: cannot open display\n");
        return 1;
    }
    Window w = (Window)strtoul(argv[1], nullptr, 0);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return 1;
    XImage* im = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!im) return 1;
    printf("P6\n%d %d\n255\n", a.width, a.height);
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            unsigned long p = XGetPixel(im, x, y);
            putchar((int)((p & im->red_mask) >> 16));
            putchar((int)((p & im->green_mask) >> 8));
            putchar((int)(p & im->blue_mask));
        }
    XDestroyImage(im);
    XCloseDisplay(d);
    return 0;
}
