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

/* SDL's loop blends red and blue packed in one 32-bit word, d + ((s - d) * alpha >> 8) with the
   borrows between them; worked through, every channel comes out as
   (d * (256 - alpha) + s * alpha) >> 8, which never exceeds 16 bits: so eight channels (two
   pixels) per 16-bit vector, alpha and opaque pixels chosen as SDL chooses them. */
static v128_t BlendHalf(v128_t s, v128_t d, v128_t alpha)
{
	const v128_t full = wasm_i16x8_splat(256);
	v128_t sum = wasm_i16x8_add(wasm_i16x8_mul(d, wasm_i16x8_sub(full, alpha)), wasm_i16x8_mul(s, alpha));
	return wasm_u16x8_shr(sum, 8);
}

static void BlitPixelAlpha(SDL_BlitInfo *info)
{
	const v128_t alphaMask = wasm_i32x4_splat((int)0xFF000000), rgbMask = wasm_i32x4_splat(0xFFFFFF);
	const v128_t opaque = wasm_i32x4_splat((int)0xFF000000);
	Uint8 *src = info->s_pixels, *dst = info->d_pixels;
	int width = info->d_width, height = info->d_height;
	while (height--) {
		const Uint32 *s = (const Uint32 *)src;
		Uint32 *d = (Uint32 *)dst;
		int x = 0;
		for (; x + 4 <= width; x += 4) {
			v128_t sv = wasm_v128_load(s + x), dv, alpha, blend, out;
			v128_t sAlpha = wasm_v128_and(sv, alphaMask);
			/* Runs of clear pixels (most of a border or a glyph's box) cost one test. */
			if (!wasm_v128_any_true(sAlpha)) continue;
			dv = wasm_v128_load(d + x);
			alpha = wasm_i8x16_shuffle(sv, sv, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
			blend = wasm_u8x16_narrow_i16x8(
				BlendHalf(wasm_u16x8_extend_low_u8x16(sv), wasm_u16x8_extend_low_u8x16(dv), wasm_u16x8_extend_low_u8x16(alpha)),
				BlendHalf(wasm_u16x8_extend_high_u8x16(sv), wasm_u16x8_extend_high_u8x16(dv), wasm_u16x8_extend_high_u8x16(alpha)));
			/* The blend of a clear pixel is the destination itself; an opaque one is the source. */
			out = wasm_v128_bitselect(sv, blend, wasm_i32x4_eq(sAlpha, opaque));
			out = wasm_v128_or(wasm_v128_and(out, rgbMask), wasm_v128_and(dv, alphaMask));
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
