/* Vector blitters for the browser: the blits a frame spends most of its time in, four pixels at a
   time with WebAssembly's 128-bit vectors. The desktop's SDL has MMX paths for these; the portable
   C loops that the browser build would fall back to cost a phone more than a frame's budget.
   Each one does, lane by lane, exactly the 32-bit arithmetic of SDL's own C loop that it
   replaces, so every picture stays the same to the last bit. */
#include "SDL_config.h"

#include <wasm_simd128.h>

#include "SDL_video.h"
#include "SDL_blit.h"
#include "SDL_webblit.h"

/* The screen's own 32-bit layout, the one every picture of the game is converted to. */
static int IsScreenRGB(const SDL_PixelFormat *f)
{
	return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF;
}

/* One pixel of SDL's per-pixel alpha blend (ARGB onto RGB), as its C loop computes it. */
static Uint32 BlendPixel(Uint32 s, Uint32 d)
{
	Uint32 alpha = s >> 24, s1, d1;
	if (alpha == 0) return d;
	if (alpha == SDL_ALPHA_OPAQUE) return (s & 0x00FFFFFF) | (d & 0xFF000000);
	s1 = s & 0xFF00FF;
	d1 = d & 0xFF00FF;
	d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xFF00FF;
	return d1 | (((d & 0xFF00) + (((s & 0xFF00) - (d & 0xFF00)) * alpha >> 8)) & 0xFF00) | (d & 0xFF000000);
}

static void BlitPixelAlpha(SDL_BlitInfo *info)
{
	const v128_t redBlue = wasm_i32x4_splat(0xFF00FF), green = wasm_i32x4_splat(0xFF00);
	const v128_t alphaMask = wasm_i32x4_splat((int)0xFF000000), rgbMask = wasm_i32x4_splat(0xFFFFFF);
	const v128_t zero = wasm_i32x4_splat(0), opaque = wasm_i32x4_splat(SDL_ALPHA_OPAQUE);
	Uint8 *src = info->s_pixels, *dst = info->d_pixels;
	int width = info->d_width, height = info->d_height;
	while (height--) {
		const Uint32 *s = (const Uint32 *)src;
		Uint32 *d = (Uint32 *)dst;
		int x = 0;
		for (; x + 4 <= width; x += 4) {
			v128_t sv = wasm_v128_load(s + x), dv, alpha, s1, d1, sg, dg, blend, out;
			alpha = wasm_u32x4_shr(sv, 24);
			/* Runs of clear pixels (most of a border or a glyph's box) cost one test. */
			if (!wasm_v128_any_true(alpha)) continue;
			dv = wasm_v128_load(d + x);
			s1 = wasm_v128_and(sv, redBlue);
			d1 = wasm_v128_and(dv, redBlue);
			d1 = wasm_v128_and(wasm_i32x4_add(d1, wasm_u32x4_shr(wasm_i32x4_mul(wasm_i32x4_sub(s1, d1), alpha), 8)), redBlue);
			sg = wasm_v128_and(sv, green);
			dg = wasm_v128_and(dv, green);
			dg = wasm_v128_and(wasm_i32x4_add(dg, wasm_u32x4_shr(wasm_i32x4_mul(wasm_i32x4_sub(sg, dg), alpha), 8)), green);
			blend = wasm_v128_or(wasm_v128_or(d1, dg), wasm_v128_and(dv, alphaMask));
			out = wasm_v128_or(wasm_v128_and(sv, rgbMask), wasm_v128_and(dv, alphaMask));
			out = wasm_v128_bitselect(out, blend, wasm_i32x4_eq(alpha, opaque));
			out = wasm_v128_bitselect(dv, out, wasm_i32x4_eq(alpha, zero));
			wasm_v128_store(d + x, out);
		}
		for (; x < width; x++) d[x] = BlendPixel(s[x], d[x]);
		src += width * 4 + info->s_skip;
		dst += width * 4 + info->d_skip;
	}
}

/* SDL's colour-keyed copy between two surfaces of the screen's layout: every pixel that is not
   the key is written with its colour and the destination's alpha bits (none, or the source's
   surface alpha where the destination has an alpha channel). */
static void BlitKey(SDL_BlitInfo *info)
{
	SDL_PixelFormat *sf = info->src, *df = info->dst;
	Uint32 key = sf->colorkey & ~sf->Amask;
	Uint32 alpha = df->Amask ? sf->alpha : 0;
	Uint32 alphaBits = (alpha >> df->Aloss) << df->Ashift;
	const v128_t keyv = wasm_i32x4_splat((int)key), rgb = wasm_i32x4_splat(0xFFFFFF);
	const v128_t alphaBitsv = wasm_i32x4_splat((int)alphaBits);
	Uint8 *src = info->s_pixels, *dst = info->d_pixels;
	int width = info->d_width, height = info->d_height;
	while (height--) {
		const Uint32 *s = (const Uint32 *)src;
		Uint32 *d = (Uint32 *)dst;
		int x = 0;
		for (; x + 4 <= width; x += 4) {
			v128_t sv = wasm_v128_load(s + x);
			v128_t keep = wasm_i32x4_eq(sv, keyv), out;
			if (wasm_i32x4_all_true(keep)) continue;
			out = wasm_v128_or(wasm_v128_and(sv, rgb), alphaBitsv);
			wasm_v128_store(d + x, wasm_v128_bitselect(wasm_v128_load(d + x), out, keep));
		}
		for (; x < width; x++) {
			if (s[x] != key) d[x] = (s[x] & 0xFFFFFF) | alphaBits;
		}
		src += width * 4 + info->s_skip;
		dst += width * 4 + info->d_skip;
	}
}

void SDL_WebChooseBlit(SDL_Surface *surface, int blitIndex)
{
	SDL_PixelFormat *sf = surface->format, *df = surface->map->dst->format;
	if (!IsScreenRGB(sf) || !IsScreenRGB(df)) return;
	if (blitIndex == 2 && sf->Amask == 0xFF000000) {
		surface->map->sw_data->blit = BlitPixelAlpha;
	} else if (blitIndex == 1 && sf->Amask == 0 && (df->Amask == 0 || df->Amask == 0xFF000000)) {
		surface->map->sw_data->blit = BlitKey;
	}
}
