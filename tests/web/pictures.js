// Comparing and measuring 640x480 RGBA pictures: the page's canvas against the desktop game's frames.
'use strict';

const fs = require('fs');

const Width = 640;
const Height = 480;

// A picture saved by quorb-frameshot --rgba.
function ReadRawPicture(file) {
    const rgba = fs.readFileSync(file);
    if (rgba.length !== Width * Height * 4) throw new Error(`${file}: ${rgba.length} bytes, not a 640x480 RGBA picture`);
    return { width: Width, height: Height, rgba };
}

// Pixels whose colour differs (alpha ignored) inside a rectangle (less one left out, if given),
// the first of them, and the box round them all and their middle (where something drawn over
// one picture stands).
function DiffPixels(a, b, rect = { x: 0, y: 0, w: Width, h: Height }, skip = null) {
    let count = 0;
    let first = null;
    const box = { left: Width, top: Height, right: -1, bottom: -1, x: 0, y: 0 };
    for (let y = rect.y; y < rect.y + rect.h; y++) {
        for (let x = rect.x; x < rect.x + rect.w; x++) {
            const i = (y * Width + x) * 4;
            if (skip && x >= skip.x && x < skip.x + skip.w && y >= skip.y && y < skip.y + skip.h) continue;
            if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) {
                if (!first) first = { x, y, a: [...a.rgba.subarray(i, i + 3)], b: [...b.rgba.subarray(i, i + 3)] };
                count++;
                box.left = Math.min(box.left, x), box.right = Math.max(box.right, x);
                box.top = Math.min(box.top, y), box.bottom = Math.max(box.bottom, y);
                box.x += x, box.y += y;
            }
        }
    }
    if (count) box.x /= count, box.y /= count;
    return { count, total: rect.w * rect.h, first, box };
}

function DescribeDiff(diff) {
    if (!diff.count) return 'no pixel differs';
    const f = diff.first;
    return `${diff.count} of ${diff.total} pixels differ, the first at (${f.x}, ${f.y}): ${f.a} against ${f.b}`;
}

// Pixels of pure white, the colour of shot traces, inside a rectangle.
function CountWhite(picture, rect) {
    let count = 0;
    for (let y = rect.y; y < rect.y + rect.h; y++) {
        for (let x = rect.x; x < rect.x + rect.w; x++) {
            const i = (y * Width + x) * 4;
            count += picture.rgba[i] === 255 && picture.rgba[i + 1] === 255 && picture.rgba[i + 2] === 255;
        }
    }
    return count;
}

// Where the player stands in a picture of the game: the middle of the pixels of its blue jacket,
// a colour that neither the ground, the water nor the zombies have, inside a rectangle.
function FindPlayer(picture, rect) {
    let sumX = 0;
    let sumY = 0;
    let count = 0;
    for (let y = rect.y; y < rect.y + rect.h; y++) {
        for (let x = rect.x; x < rect.x + rect.w; x++) {
            const i = (y * Width + x) * 4;
            const r = picture.rgba[i];
            const g = picture.rgba[i + 1];
            const b = picture.rgba[i + 2];
            if (b >= 110 && b - r >= 60 && b - g >= 25) {
                sumX += x;
                sumY += y;
                count++;
            }
        }
    }
    return count ? { x: sumX / count, y: sumY / count, count } : { x: NaN, y: NaN, count };
}

module.exports = { Width, Height, ReadRawPicture, DiffPixels, DescribeDiff, CountWhite, FindPlayer };
