// Samples a region of an X screen every few milliseconds and prints each
// change of its background colour and of how many pixels differ from it, with
// the time since the sampler started: a blank window, the start-up shell's
// brand and the translated start-up screen each give their own line. With a
// folder as last argument it also writes the whole screen there (PPM) at each change.
// Usage: screen-sampler DISPLAY X Y WIDTH HEIGHT SECONDS [FOLDER]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
static double now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec / 1e9; }
int main(int argc, char** argv) {
  if (argc < 7) { fprintf(stderr, "screen-sampler DISPLAY X Y WIDTH HEIGHT SECONDS [FOLDER]\n"); return 2; }
  Display* d = NULL;
  double start = now();
  while (!(d = XOpenDisplay(argv[1]))) usleep(5000);
  int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
  double seconds = atof(argv[6]);
  const char* dump = argc > 7 ? argv[7] : NULL;
  int frame = 0;
  Window root = DefaultRootWindow(d);
  unsigned long last_bg = 1ul << 40; long last_bucket = -1;
  while (now() - start < seconds) {
    XImage* img = XGetImage(d, root, x, y, w, h, AllPlanes, ZPixmap);
    if (img) {
      unsigned long bg = XGetPixel(img, 0, 0);
      long differ = 0;
      for (int j = 0; j < h; j++) for (int i = 0; i < w; i++) if (XGetPixel(img, i, j) != bg) differ++;
      long bucket = differ == 0 ? 0 : differ < 50 ? 1 : differ < 2000 ? 2 : 3;
      if (bg != last_bg || bucket != last_bucket) {
        printf("%.3f bg #%06lx differing %ld\n", now() - start, bg & 0xffffff, differ);
        fflush(stdout);
        last_bg = bg; last_bucket = bucket;
        if (dump) {
          int sw = DisplayWidth(d, 0), sh = DisplayHeight(d, 0);
          XImage* all = XGetImage(d, root, 0, 0, sw, sh, AllPlanes, ZPixmap);
          char name[512]; snprintf(name, sizeof name, "%s/frame-%02d-%.3f.ppm", dump, frame++, now() - start);
          FILE* f = fopen(name, "wb");
          if (f && all) {
            fprintf(f, "P6\n%d %d\n255\n", sw, sh);
            for (int j = 0; j < sh; j++) for (int i = 0; i < sw; i++) {
              unsigned long px = XGetPixel(all, i, j);
              unsigned char rgb[3] = {(px >> 16) & 255, (px >> 8) & 255, px & 255};
              fwrite(rgb, 1, 3, f);
            }
          }
          if (f) fclose(f);
          if (all) XDestroyImage(all);
        }
      }
      XDestroyImage(img);
    }
    usleep(4000);
  }
  return 0;
}
