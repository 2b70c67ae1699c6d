/* The browser's own blitters, chosen in place of SDL's portable C loops where they apply. */
#ifndef SDL_webblit_h
#define SDL_webblit_h

#include "SDL_video.h"

/* Called once SDL has chosen a surface's blit (blitIndex: 1 colour key, 2 alpha, 3 both);
   replaces it with a vector blitter giving the same pixels where one exists. */
extern void SDL_WebChooseBlit(SDL_Surface *surface, int blitIndex);

#endif
