// The board as an HTML page: readable without JavaScript, paged, with the fair rules stated and
// a Watch link on every row. Every text that came from a player is escaped.
#pragma once
#include <string>
#include <vector>

#include "storage.h"

// One page of a board as the page shows it.
struct BoardPageView {
    int board;           // a BoardKind
    std::string period;  // the board's period shown
    std::vector<BoardRow> rows;
    int page;            // 1-based
    bool hasNext;        // a row exists beyond this page
    std::string featured = "";  // the featured map's note, shown first (HTML); empty for none
};

// Text made safe inside HTML elements and quoted attributes.
std::string HtmlEscape(const std::string& text);
// A run time as the board shows it: "5:02.000".
std::string RunTimeText(int timeMs);
// A moment as a UTC date and time: "2026-12-16 05:11 UTC".
std::string UtcDateText(long long utcMs);
// The ISO 8601 form the API gives: "2026-12-16T05:11:35Z".
std::string UtcIsoText(long long utcMs);
// A page's start: its head, style and heading.
std::string PageHead(const std::string& title);
// One board row with its Watch and Race links.
std::string BoardRowHtml(const BoardRow& row);
// The whole page.
std::string BoardPageHtml(const BoardPageView& view);
// A board's title: "All time", "This month", ...
const char* BoardTitle(int board);
// The boards' pages' style sheet, which the figures' pages share.
const char* BoardPageStyle();
// The fair rules as the board page states them (the measures with their limits, moderation).
std::string FairRulesHtml();
// The moderators' page and its script: plain HTML, every text from the API set as text.
const char* AdminPageHtml();
const char* AdminPageScript();
