/* SDL's clock in the browser and in node: milliseconds of the host's monotonic clock.
   SDL_Delay returns at once: a page cannot sleep, and the page script already waits for the
   next frame to be due before it runs one, so the game's own pacing sleep has nothing left
   to wait for. There are no timer callbacks without threads. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_timer.h"
#include "SDL_timer_c.h"
#include "SDL_systimer.h"

static double StartMs;

void SDL_StartTicks(void)
{
	StartMs = emscripten_get_now();
}

Uint32 SDL_GetTicks(void)
{
	return (Uint32)(emscripten_get_now() - StartMs);
}

void SDL_Delay(Uint32 ms)
{
}

int SDL_SYS_TimerInit(void)
{
	return 0;
}

void SDL_SYS_TimerQuit(void)
{
}

int SDL_SYS_StartTimer(void)
{
	SDL_SetError("Timers are not available in the browser");
	return -1;
}

void SDL_SYS_StopTimer(void)
{
}
