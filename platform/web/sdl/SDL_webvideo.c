/* The browser's video driver for SDL 1.2: the screen is a 32-bit software surface that every
   update copies into the page's canvas, and the page's key, pointer and focus events, queued
   by the page script, enter SDL's queue whenever the game pumps events.
   In node (the tools) there is no canvas, so the driver reports itself unavailable. */
#include "SDL_config.h"

#include <emscripten.h>
#include <wasm_simd128.h>

#include "SDL_video.h"
#include "SDL_mouse.h"
#include "SDL_sysvideo.h"
#include "SDL_pixels_c.h"
#include "SDL_events_c.h"

#define _THIS SDL_VideoDevice *this

#define WEBVID_DRIVER_NAME "web"

/* What the page script queues; the layout is shared with WebTakeEvent in the page's library. */
enum WebEventType { WebKeyDown = 1, WebKeyUp, WebMotion, WebButtonDown, WebButtonUp, WebFocus };

/* Imported from the page's library (quorb_library.js). */
extern int WebCanvasPresent(void);
extern int WebTakeEvent(int *event);
extern void WebPresent(const Uint8 *rgba, int w, int h, double startMs);

struct SDL_PrivateVideoData {
	Uint32 *rgba;   /* the canvas's picture, red first in memory, opaque */
};

static int WEB_Available(void)
{
	return WebCanvasPresent();
}

static void WEB_DeleteDevice(SDL_VideoDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static int WEB_VideoInit(_THIS, SDL_PixelFormat *vformat)
{
	/* The desktop's usual 32-bit format, so that every conversion gives the same pixels. */
	vformat->BitsPerPixel = 32;
	vformat->BytesPerPixel = 4;
	vformat->Rmask = 0x00FF0000;
	vformat->Gmask = 0x0000FF00;
	vformat->Bmask = 0x000000FF;
	return 0;
}

static SDL_Rect **WEB_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags)
{
	return (SDL_Rect **)-1;
}

static SDL_Surface *WEB_SetVideoMode(_THIS, SDL_Surface *current, int width, int height, int bpp, Uint32 flags)
{
	/* Whole pairs of pixels, for the copy to the canvas. */
	Uint32 *pixels = SDL_calloc((width * height + 1) / 2, 8);
	Uint32 *rgba = SDL_calloc((width * height + 1) / 2, 8);
	if (!pixels || !rgba || !SDL_ReallocFormat(current, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0)) {
		SDL_free(pixels);
		SDL_free(rgba);
		SDL_SetError("Couldn't allocate the %dx%d screen", width, height);
		return NULL;
	}
	SDL_free(current->pixels);
	SDL_free(this->hidden->rgba);
	this->hidden->rgba = rgba;
	current->flags = flags & SDL_FULLSCREEN;
	current->w = width;
	current->h = height;
	current->pitch = width * 4;
	current->pixels = pixels;
	return current;
}

static int WEB_AllocHWSurface(_THIS, SDL_Surface *surface)
{
	return -1;
}

static void WEB_FreeHWSurface(_THIS, SDL_Surface *surface)
{
}

static int WEB_LockHWSurface(_THIS, SDL_Surface *surface)
{
	return 0;
}

static void WEB_UnlockHWSurface(_THIS, SDL_Surface *surface)
{
}

/* The canvas always receives the whole screen: the game flips the whole screen every frame. */
static void WEB_UpdateRects(_THIS, int numrects, SDL_Rect *rects)
{
	SDL_Surface *screen = this->screen;
	double start = emscripten_get_now();
	const Uint32 *from;
	Uint32 *to = this->hidden->rgba;
	const v128_t opaque = wasm_i32x4_splat((int)0xFF000000);
	int n, i;
	/* Setting the mode clears the screen before it has its size. */
	if (!screen || !screen->pixels || screen->w == 0 || screen->h == 0) return;
	from = screen->pixels;
	/* Four pixels at a time: red and blue change places, alpha becomes opaque. */
	n = screen->w * screen->h;
	for (i = 0; i + 4 <= n; i += 4) {
		v128_t v = wasm_i8x16_shuffle(wasm_v128_load(from + i), opaque, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
		wasm_v128_store(to + i, wasm_v128_or(v, opaque));
	}
	for (; i < n; i++) {
		Uint32 v = from[i];
		to[i] = 0xFF000000u | (v & 0x0000FF00u) | ((v & 0x000000FFu) << 16) | ((v >> 16) & 0x000000FFu);
	}
	WebPresent((const Uint8 *)this->hidden->rgba, screen->w, screen->h, start);
}

static int WEB_SetColors(_THIS, int firstcolor, int ncolors, SDL_Color *colors)
{
	return 1;
}

static void WEB_VideoQuit(_THIS)
{
	SDL_free(this->screen->pixels);
	this->screen->pixels = NULL;
	SDL_free(this->hidden->rgba);
	this->hidden->rgba = NULL;
}

static void WEB_InitOSKeymap(_THIS)
{
}

static void WEB_PumpEvents(_THIS)
{
	int e[4];
	while (WebTakeEvent(e)) {
		SDL_keysym key;
		SDL_memset(&key, 0, sizeof(key));
		key.sym = (SDLKey)e[1];
		/* The key's place, as an X key code: the game walks by place, not by letter. */
		key.scancode = (Uint8)e[2];
		switch (e[0]) {
		case WebKeyDown: SDL_PrivateKeyboard(SDL_PRESSED, &key); break;
		case WebKeyUp: SDL_PrivateKeyboard(SDL_RELEASED, &key); break;
		case WebMotion: SDL_PrivateMouseMotion(0, 0, (Sint16)e[1], (Sint16)e[2]); break;
		case WebButtonDown: SDL_PrivateMouseButton(SDL_PRESSED, (Uint8)e[1], (Sint16)e[2], (Sint16)e[3]); break;
		case WebButtonUp: SDL_PrivateMouseButton(SDL_RELEASED, (Uint8)e[1], (Sint16)e[2], (Sint16)e[3]); break;
		case WebFocus: SDL_PrivateAppActive((Uint8)e[1], (Uint8)e[2]); break;
		default: break;
		}
	}
}

static SDL_VideoDevice *WEB_CreateDevice(int devindex)
{
	SDL_VideoDevice *device = SDL_calloc(1, sizeof(SDL_VideoDevice));
	if (device) device->hidden = SDL_calloc(1, sizeof(struct SDL_PrivateVideoData));
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->VideoInit = WEB_VideoInit;
	device->ListModes = WEB_ListModes;
	device->SetVideoMode = WEB_SetVideoMode;
	device->SetColors = WEB_SetColors;
	device->UpdateRects = WEB_UpdateRects;
	device->VideoQuit = WEB_VideoQuit;
	device->AllocHWSurface = WEB_AllocHWSurface;
	device->LockHWSurface = WEB_LockHWSurface;
	device->UnlockHWSurface = WEB_UnlockHWSurface;
	device->FreeHWSurface = WEB_FreeHWSurface;
	device->InitOSKeymap = WEB_InitOSKeymap;
	device->PumpEvents = WEB_PumpEvents;
	device->free = WEB_DeleteDevice;
	return device;
}

VideoBootStrap WEB_bootstrap = {
	WEBVID_DRIVER_NAME, "SDL browser canvas driver",
	WEB_Available, WEB_CreateDevice
};

/* SDL_WM_SetCaption passes the caption on to the audio driver; this build has none. */
void SDL_Audio_SetCaption(const char *caption)
{
}
