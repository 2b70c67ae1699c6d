/*
 * Builds the pages of the maps by joining strings from views that the caller has already filled.
 * MapsPageHtml puts together the cards and the paging line, and MapPageHtml the medals, versions
 * and board of one map. Only FeaturedNoteHtml reads the database; its result is meant for the
 * view's featured field, which goes into the page as it is.
 */
#include "map_pages.h"

#include "boards.h"
#include "pages.h"

static std::string MapLink(const MapRecord& map) { return "/maps/" + std::to_string(map.id); }

// The picture's address and the link are built from the number, so only the name and the author
// need escaping. Width and height match MapPictureSide and let the browser keep the place free
// while the picture loads.
static std::string MapCard(const MapRecord& map) {
    std::string id = std::to_string(map.id);
    return "<li><a href=\"" + MapLink(map) + "\"><img src=\"/api/maps/" + id + "/picture\" alt=\"The whole of " +
           HtmlEscape(map.name) + "\" width=\"300\" height=\"300\"><br>" + HtmlEscape(map.name) + "</a><br>by " +
           HtmlEscape(map.author) + ", author time " + RunTimeText(map.authorMs) + ", " + std::to_string(map.runs) +
           " runs</li>\n";
}

// Pages count from 1, so the first has no Previous link; page 2 with hasNext set links to pages 1
// and 3. The base already holds &amp; because it is written inside an attribute.
static std::string MapsPaging(const MapsPageView& view) {
    std::string base = "/maps?order=" + view.order + "&amp;page=";
    std::string html = "<p class=\"paging\">";
    if (view.page > 1) html += "<a rel=\"prev\" href=\"" + base + std::to_string(view.page - 1) + "\">Previous</a> ";
    html += "Page " + std::to_string(view.page);
    if (view.hasNext) html += " <a rel=\"next\" href=\"" + base + std::to_string(view.page + 1) + "\">Next</a>";
    return html + "</p>\n";
}

// The map's number in the Play link stands after #, so the browser keeps it for the page's script
// and does not send it to the server.
static std::string FeaturedNote(const FeaturedRecord& f, const MapRecord& map) {
    std::string id = std::to_string(f.mapId);
    return "<p class=\"featured\">Featured map this " + f.span + ": <a href=\"/maps/" + id + "\">" + HtmlEscape(map.name) +
           "</a> by " + HtmlEscape(map.author) + ", until " + UtcDateText(f.untilMs) +
           " (<a href=\"/api/boards/featured?period=" + f.day + "\">its board</a>, <a href=\"/play/#map=" + id +
           "\">Play</a>).</p>\n";
}

std::string MapsPageHtml(const MapsPageView& view) {
    std::string html = PageHead("Maps") + "<nav><a href=\"/board/all\">Boards</a><a href=\"/maps?order=newest\"" +
                       (view.order == "newest" ? " class=\"here\"" : "") + ">Newest</a><a href=\"/maps?order=played\"" +
                       (view.order == "played" ? " class=\"here\"" : "") + ">Most played</a></nav>\n<h2>Maps</h2>\n";
    // This is ready HTML and is not escaped here: pass only what FeaturedNoteHtml gave, or an
    // empty string.
    html += view.featured;
    if (view.maps.empty()) html += "<p>No maps are published yet.</p>\n";
    else {
        html += "<ul class=\"maps\">\n";
        for (const MapRecord& map : view.maps) html += MapCard(map);
        html += "</ul>\n";
    }
    return html + MapsPaging(view) +
           "<p>A map is published by its author's won run on it: <code>quorb-replay publish FILE</code>.</p>"
           "</body></html>\n";
}

// The names, the times and view.holders are matched by position, so all three must keep the order
// author, gold, silver, bronze.
static std::string MedalsTable(const MapPageView& view) {
    const char* names[] = {"Author", "Gold", "Silver", "Bronze"};
    int times[] = {view.medals.authorMs, view.medals.goldMs, view.medals.silverMs, view.medals.bronzeMs};
    std::string html = "<table><thead><tr><th>Medal</th><th class=\"n\">Time</th><th class=\"n\">Players</th></tr></thead><tbody>\n";
    // A holders list that is too short counts as 0 for the rest: with {1, 4} the Silver and Bronze
    // rows show 0 players.
    for (int i = 0; i < 4; i++)
        html += "<tr><td>" + std::string(names[i]) + "</td><td class=\"n\">" + RunTimeText(times[i]) + "</td><td class=\"n\">" +
                std::to_string(i < (int)view.holders.size() ? view.holders[i] : 0) + "</td></tr>\n";
    return html + "</tbody></table>\n";
}

static std::string Versions(const MapPageView& view) {
    std::string html = "<h3>Versions</h3><ul>\n";
    for (const MapRecord& v : view.versions) {
        // The list may hold versions that are still pending, refused or hidden; their names must
        // not appear on a public page.
        if (v.state != "published" || v.hidden) continue;
        std::string label = "Version " + std::to_string(v.version) + ": " + HtmlEscape(v.name);
        // The version being shown is plain text, since a link would lead back to the same page.
        html += v.id == view.map.id ? "<li>" + label + " (this one)</li>\n" : "<li><a href=\"" + MapLink(v) + "\">" + label + "</a></li>\n";
    }
    return html + "</ul>\n";
}

// BoardRowHtml writes the cells, so a change to its columns needs the same change in these six
// headings, the last of which is empty.
static std::string MapBoard(const MapPageView& view) {
    if (view.rows.empty()) return "<p>No verified runs on this map yet.</p>\n";
    std::string html = "<table><thead><tr><th class=\"n\">Rank</th><th>Name</th><th class=\"n\">Time</th>"
                       "<th class=\"n\">Kills</th><th>Date</th><th></th></tr></thead><tbody>\n";
    for (const BoardRow& row : view.rows) html += BoardRowHtml(row);
    return html + "</tbody></table>\n";
}

std::string MapPageHtml(const MapPageView& view) {
    const MapRecord& map = view.map;
    std::string id = std::to_string(map.id);
    return PageHead(map.name) + "<nav><a href=\"/board/all\">Boards</a><a href=\"/maps\">Maps</a></nav>\n<div class=\"map\"><h2>" +
           HtmlEscape(map.name) + "</h2>\n<p>By " + HtmlEscape(map.author) + ". " + HtmlEscape(map.description) + "</p>\n" +
           "<p><a href=\"/play/#map=" + id + "\">Play</a> <a href=\"/api/maps/" + id + "/map\" download>The map file</a> " +
           std::to_string(view.players) + " players, " + std::to_string(map.runs) + " runs.</p>\n" +
           "<img src=\"/api/maps/" + id + "/picture\" alt=\"The whole map\" width=\"300\" height=\"300\">\n" +
           MedalsTable(view) + Versions(view) + "<h3>Board</h3>\n" + MapBoard(view) + "</div></body></html>\n";
}

std::string FeaturedNoteHtml(Storage* storage) {
    FeaturedRecord featured;
    MapRecord map;
    // The order matters: featured.mapId is filled only once FeaturedAt has given 1, and map only
    // once FindMap has. No result and a failed database both end in the empty note, and MapShown
    // drops a map that was hidden after it was chosen.
    if (FeaturedAt(storage, UtcNowMs(), &featured) != 1 || FindMap(storage, featured.mapId, &map) != 1 || !MapShown(map))
        return std::string();
    return FeaturedNote(featured, map);
}
