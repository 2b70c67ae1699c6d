/*
 * Encodes interleaved stereo floats into an Ogg Vorbis file, 1024 frames at a time. After each
 * chunk, DrainEncoder turns the finished blocks into packets and WritePages puts the completed
 * pages on disk. The order is fixed: three header packets, the audio, an empty write that ends the
 * sound, then a last flush. A failed write stops the feeding, but the cleanup still runs.
 */
#include "ogg_file.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

#include "picture.h"

// Without flush, only pages libogg considers full go out, and the rest waits in the stream for
// later packets.
static bool WritePages(ogg_stream_state& stream, FILE* file, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (fwrite(page.header, 1, page.header_len, file) != (size_t)page.header_len) return false;
        if (fwrite(page.body, 1, page.body_len, file) != (size_t)page.body_len) return false;
    }
    return true;
}

// Runs every block the encoder has ready through to pages in the file.
static bool DrainEncoder(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, FILE* file) {
    bool ok = true;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is taken here because bitrate management hands them out below.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            // The call comes before ok, so draining goes on after a failure.
            ok = WritePages(stream, file, false) && ok;
        }
    }
    return ok;
}

bool WriteOggVorbis(const std::string& path, const std::vector<float>& stereo, int rate, float quality) {
    MakeFolders(path);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, rate, quality)) {
        vorbis_info_clear(&info);
        fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Nimbrel");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x51756f72);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing here makes the audio start on a fresh page, as Vorbis in Ogg requires.
    bool ok = WritePages(stream, file, true);

    const size_t frames = stereo.size() / 2, chunk = 1024;
    for (size_t at = 0; at < frames && ok; at += chunk) {
        // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
        size_t n = frames - at < chunk ? frames - at : chunk;
        float** buffer = vorbis_analysis_buffer(&dsp, (int)n);
        for (size_t i = 0; i < n; i++) {
            buffer[0][i] = stereo[2 * (at + i)];
            buffer[1][i] = stereo[2 * (at + i) + 1];
        }
        vorbis_analysis_wrote(&dsp, (int)n);
        ok = DrainEncoder(dsp, block, stream, file);
    }
    // Zero frames mark the end of the sound, which releases the blocks still held back.
    vorbis_analysis_wrote(&dsp, 0);
    ok = DrainEncoder(dsp, block, stream, file) && ok;
    ok = WritePages(stream, file, true) && ok;

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // fclose comes first so that it runs even when ok is false; it also reports buffered data that
    // could not be written.
    return fclose(file) == 0 && ok;
}
