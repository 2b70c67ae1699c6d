/* The page's vector blitters against SDL's own C loops: every case is blitted twice from the
   same pixels, once by each, and the destinations must be equal to the last bit. The cases
   reach what a vector loop gets wrong: widths that leave a tail of 1 to 3 pixels, rows that
   start off the surface's first pixel (skips), clipping, runs of clear and opaque pixels among
   the partly clear ones, destinations with and without an alpha channel, and the colour key
   among other colours. Built for node with the page's SDL; prints one line per failing case
   and a summary, and exits 1 on any difference. */
#include <stdio.h>
#include <string.h>

#include "SDL.h"
#include "SDL_sysvideo.h"
#include "SDL_blit.h"
#include "SDL_webblit.h"

enum { AlphaBlit, KeyBlit };

struct BlitCase {
	const char *name;
	int kind;
	int w, h;          /* the source surface */
	int dstAlpha;      /* the destination has an alpha channel */
	int x, y;          /* where the source lands; partly off the destination clips it */
	int surfaceAlpha;  /* the source's surface alpha (key blits onto an alpha channel write it) */
};

static const struct BlitCase Cases[] = {
	{"alpha, whole screen", AlphaBlit, 640, 480, 0, 0, 0, 255},
	{"alpha, one pixel", AlphaBlit, 1, 1, 0, 5, 5, 255},
	{"alpha, tail of 1", AlphaBlit, 5, 7, 0, 3, 2, 255},
	{"alpha, tail of 2", AlphaBlit, 6, 7, 0, 1, 9, 255},
	{"alpha, tail of 3", AlphaBlit, 7, 7, 0, 2, 4, 255},
	{"alpha, odd rows off the left edge", AlphaBlit, 37, 23, 0, -5, 11, 255},
	{"alpha, clipped at the right and bottom", AlphaBlit, 90, 70, 0, 600, 440, 255},
	{"alpha onto an alpha channel", AlphaBlit, 41, 19, 1, 13, 6, 255},
	{"key, whole screen", KeyBlit, 640, 480, 0, 0, 0, 255},
	{"key, tail of 3", KeyBlit, 11, 9, 0, 7, 3, 255},
	{"key, one pixel", KeyBlit, 1, 1, 0, 0, 0, 255},
	{"key, clipped at the left and top", KeyBlit, 50, 40, 0, -17, -9, 255},
	{"key onto an alpha channel with surface alpha", KeyBlit, 29, 13, 1, 4, 8, 200},
};

static const Uint32 Key = 0x0000FFFF;  /* the game's cyan */

static Uint32 Next(Uint32 *state)
{
	*state ^= *state << 13;
	*state ^= *state >> 17;
	*state ^= *state << 5;
	return *state;
}

/* Random colours; the alpha (or the key) in runs, as a border's edge or a sprite's outline has it. */
static void Fill(SDL_Surface *s, int kind, Uint32 seed)
{
	Uint32 state = seed * 2654435761u + 1;
	int i, n = s->w * s->h;
	Uint32 *p = s->pixels;
	for (i = 0; i < n; i++) {
		Uint32 r = Next(&state), run = (i / 3 + seed) % 5;
		if (kind == KeyBlit) {
			p[i] = run < 2 ? Key : (r & 0xFFFFFF) | (run == 4 ? 0x5A000000 : 0);
		} else {
			Uint32 alpha = run == 0 ? 0 : run == 1 ? 255 : (r >> 24);
			p[i] = (r & 0xFFFFFF) | (alpha << 24);
		}
	}
}

static SDL_Surface *Surface(int w, int h, int alpha)
{
	return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, alpha ? 0xFF000000 : 0);
}

/* The destination after the case's blit, by the vector blitters or by SDL's own; *loop is the
   blit loop that was chosen. */
static SDL_Surface *Blit(const struct BlitCase *c, int vector, Uint32 seed, SDL_loblit *loop)
{
	SDL_Surface *src = Surface(c->w, c->h, c->kind == AlphaBlit);
	SDL_Surface *dst = Surface(640, 480, c->dstAlpha);
	SDL_Rect at;
	Fill(src, c->kind, seed);
	Fill(dst, AlphaBlit, seed + 7);
	if (c->kind == KeyBlit) {
		SDL_SetColorKey(src, SDL_SRCCOLORKEY, Key);
		src->format->alpha = (Uint8)c->surfaceAlpha;
	} else {
		SDL_SetAlpha(src, SDL_SRCALPHA, 255);
	}
	SDL_WebVectorBlits = vector;
	at.x = (Sint16)c->x;
	at.y = (Sint16)c->y;
	SDL_BlitSurface(src, NULL, dst, &at);
	*loop = src->map->sw_data->blit;
	SDL_WebVectorBlits = 1;
	SDL_FreeSurface(src);
	return dst;
}

int main(void)
{
	int failed = 0, seed;
	size_t k;
	if (SDL_Init(0) < 0) return 1;
	for (k = 0; k < sizeof Cases / sizeof Cases[0]; k++) {
		for (seed = 1; seed <= 3; seed++) {
			SDL_loblit vectorLoop, sdlLoop;
			SDL_Surface *mine = Blit(&Cases[k], 1, (Uint32)seed, &vectorLoop);
			SDL_Surface *sdl = Blit(&Cases[k], 0, (Uint32)seed, &sdlLoop);
			const Uint32 *a = mine->pixels, *b = sdl->pixels;
			int i, differ = 0, first = -1;
			if (vectorLoop == sdlLoop) {
				printf("FAIL  %s: no vector blitter was chosen\n", Cases[k].name);
				failed++;
			}
			for (i = 0; i < 640 * 480; i++) {
				if (a[i] != b[i]) {
					if (first < 0) first = i;
					differ++;
				}
			}
			if (differ) {
				printf("FAIL  %s (seed %d): %d pixels differ, the first at (%d, %d): %08x, SDL's %08x\n", Cases[k].name,
				       seed, differ, first % 640, first / 640, a[first], b[first]);
				failed++;
			}
			SDL_FreeSurface(mine);
			SDL_FreeSurface(sdl);
		}
	}
	printf("%d blit cases, %d with differences\n", (int)(sizeof Cases / sizeof Cases[0]) * 3, failed);
	SDL_Quit();
	return failed ? 1 : 0;
}
