/* The C library's memcpy for the browser: this emscripten's own hands every copy of 512 bytes or
   more to JavaScript, one call out of WebAssembly per copy, and the game copies its ground
   picture into the view row by row every frame. Sixteen bytes at a time in place, instead.
   Built with -fno-builtin, so the compiler does not turn these loops back into memcpy. */
#include <stddef.h>
#include <stdint.h>

#include <wasm_simd128.h>

void *memcpy(void *restrict to, const void *restrict from, size_t n)
{
	unsigned char *d = to;
	const unsigned char *s = from;
	for (; n >= 64; n -= 64, d += 64, s += 64) {
		v128_t a = wasm_v128_load(s), b = wasm_v128_load(s + 16), c = wasm_v128_load(s + 32),
		       e = wasm_v128_load(s + 48);
		wasm_v128_store(d, a);
		wasm_v128_store(d + 16, b);
		wasm_v128_store(d + 32, c);
		wasm_v128_store(d + 48, e);
	}
	for (; n >= 16; n -= 16, d += 16, s += 16) wasm_v128_store(d, wasm_v128_load(s));
	for (; n >= 4; n -= 4, d += 4, s += 4) {
		uint32_t w;
		__builtin_memcpy(&w, s, 4);
		__builtin_memcpy(d, &w, 4);
	}
	for (; n > 0; n--) *d++ = *s++;
	return to;
}
