// Moderation: the words moderators use on the command line (quorb-records admin ...) and over
// the admin API, what they may say (reasons), and how an outcome is told. The changes
// themselves, each with its audit row, are the storage's (Moderate).
#pragma once
#include <string>

#include "storage.h"

// The most runs or audit rows one list gives, and how many by default.
enum { MaxAdminList = 500, DefaultAdminList = 50 };

// The longest reason a moderator may give.
enum { MaxReasonCharacters = 500 };

// Whether a reason may be stored: at most MaxReasonCharacters of UTF-8 without control characters,
// and not empty when the verb needs one; false with why. Markup is kept as text.
bool CheckReason(const std::string& reason, bool required, std::string* why);
// Whether a verb needs a reason: reject, hide and ban do.
bool VerbNeedsReason(const std::string& verb);
// Whether a standing's name is one of the five.
bool ValidStanding(const std::string& standing);
// The HTTP status an outcome is answered with.
int ModerationHttpStatus(ModerationStatus status);
// The token's hash from the first line of the file; false with why.
bool ReadAdminToken(const std::string& path, std::string* tokenHash, std::string* why);
// quorb-records admin --db URL [--actor NAME] VERB ...: one line of outcome; 0 on success.
int AdminMain(int argc, char** argv);
