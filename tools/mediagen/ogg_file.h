// Writing sound as an Ogg Vorbis file.
#pragma once
#include <string>
#include <vector>

// Encodes interleaved stereo samples (-1 to 1) at the given rate with libvorbis' quality
// setting; the stream's serial number is fixed, so the same sound gives the same file.
bool WriteOggVorbis(const std::string& path, const std::vector<float>& stereo, int rate, float quality);
