/*
 * Turns a frame and its lines into one SVG string, built by appending text. Both public chart
 * functions open the element, draw the axes, the lines and the key in that order, and close it;
 * the difference chart fills its areas before any line. SVG paints later elements over earlier
 * ones, so the order of the appends is the order of the layers. Data values become drawing units
 * through one pair of plot functions, which do not clamp: a value outside the frame's range lands
 * outside the plot. No state is kept between calls.
 */
#include "svg_charts.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "pages.h"

// The drawing's own units; the SVG scales to the width it is given.
static const int Width = 640, Height = 220, Left = 56, Right = 12, Top = 28, Bottom = 40;
static const char Ahead[] = "#3fb950", Behind[] = "#f85149";

static double PlotX(const ChartFrame& f, double x) {
    // An empty or reversed range counts as 1 wide, so a frame whose points share one x does not
    // divide by zero; they land on the left edge.
    double span = f.xMax > f.xMin ? f.xMax - f.xMin : 1;
    return Left + (x - f.xMin) / span * (Width - Left - Right);
}

static double PlotY(const ChartFrame& f, double y) {
    double span = f.yMax > f.yMin ? f.yMax - f.yMin : 1;
    // SVG's y grows downwards, so the value is taken off the bottom edge: yMin lands at 180 and
    // yMax at 28.
    return Height - Bottom - (y - f.yMin) / span * (Height - Top - Bottom);
}

static std::string Fixed(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string ChartNumber(double value, int unit) {
    char text[40];
    if (unit == ChartSeconds || unit == ChartRunTime) {
        double seconds = unit == ChartRunTime ? value / 1000 : value;
        // Rounded before the split into minutes and seconds, so 59.6 s reads "1:00" and not
        // "0:60". Minutes do not roll over into hours: 3600 s is "60:00".
        long whole = std::lround(std::fabs(seconds));
        snprintf(text, sizeof text, "%s%ld:%02ld", seconds < 0 ? "-" : "", whole / 60, whole % 60);
    } else if (unit == ChartDelta) {
        snprintf(text, sizeof text, "%+.1f", value);
    } else if (unit == ChartRank) {
        // Ranks arrive negated; dropping the sign gives back the place.
        snprintf(text, sizeof text, "%.0f", std::fabs(value));
    } else if (unit == ChartPercent) {
        snprintf(text, sizeof text, "%.0f%%", value);
    } else if (unit == ChartDate || unit == ChartDateTime) {
        time_t seconds = (time_t)(value / 1000);
        struct tm fields;
        // UTC, so a label does not depend on the server's time zone.
        gmtime_r(&seconds, &fields);
        strftime(text, sizeof text, unit == ChartDate ? "%Y-%m-%d" : "%m-%d %H:%M", &fields);
    } else {
        snprintf(text, sizeof text, "%.0f", value);
    }
    return text;
}

// Four steps along each axis, with their numbers.
static std::string Axes(const ChartFrame& f) {
    std::string svg = "<g class=\"axes\" stroke=\"#555\" fill=\"#b8b4a8\" font-size=\"11\">";
    // Both ends are included, which makes five labels: a range of 0 to 100 gives 0, 25, 50, 75 and
    // 100.
    for (int k = 0; k <= 4; k++) {
        double y = f.yMin + (f.yMax - f.yMin) * k / 4, x = f.xMin + (f.xMax - f.xMin) * k / 4;
        std::string py = Fixed(PlotY(f, y)), px = Fixed(PlotX(f, x));
        svg += "<line x1=\"" + std::to_string(Left) + "\" x2=\"" + std::to_string(Width - Right) + "\" y1=\"" + py +
               "\" y2=\"" + py + "\" stroke-opacity=\".4\"/>";
        svg += "<text x=\"" + std::to_string(Left - 4) + "\" y=\"" + py + "\" dy=\"4\" text-anchor=\"end\" stroke=\"none\">" +
               HtmlEscape(ChartNumber(y, f.yUnit)) + "</text>";
        svg += "<text x=\"" + px + "\" y=\"" + std::to_string(Height - Bottom + 16) +
               "\" text-anchor=\"middle\" stroke=\"none\">" + HtmlEscape(ChartNumber(x, f.xUnit)) + "</text>";
    }
    return svg + "</g>";
}

// At most ChartMaxPoints of a line, evenly apart, the first and last among them.
static std::vector<size_t> Thinned(size_t count) {
    std::vector<size_t> kept;
    // This also takes the empty line, for which count - 1 below would wrap around.
    if (count <= ChartMaxPoints) {
        for (size_t i = 0; i < count; i++) kept.push_back(i);
        return kept;
    }
    // Multiplying before dividing spreads the rounding: of 1000 points it keeps 0, 4, 8 and so on
    // to exactly 999. The count is above the limit here, so no index repeats.
    for (size_t k = 0; k < ChartMaxPoints; k++) kept.push_back(k * (count - 1) / (ChartMaxPoints - 1));
    return kept;
}

static std::string Points(const ChartFrame& f, const ChartLine& line) {
    std::string points;
    size_t n = line.xs.size() < line.ys.size() ? line.xs.size() : line.ys.size();
    double lastY = 0;
    for (size_t i : Thinned(n)) {
        std::string x = Fixed(PlotX(f, line.xs[i]));
        // A step needs a corner at the new x and the old height. With steps, points at 56,180 and
        // 199,28 become "56,180 199,180 199,28".
        if (line.steps && !points.empty()) points += x + "," + Fixed(lastY) + " ";
        lastY = PlotY(f, line.ys[i]);
        points += x + "," + Fixed(lastY) + " ";
    }
    // The last level holds to the frame's right edge; an empty line has no level to hold.
    if (line.steps && n > 0) points += Fixed(PlotX(f, f.xMax)) + "," + Fixed(lastY);
    return points;
}

static std::string Polyline(const ChartFrame& f, const ChartLine& line) {
    return "<polyline fill=\"none\" stroke=\"" + HtmlEscape(line.colour) + "\" stroke-width=\"2\"" +
           (line.dashed ? " stroke-dasharray=\"6 4\"" : "") + " points=\"" + Points(f, line) + "\"/>";
}

// The key: each line's colour and label across the top.
static std::string Key(const std::vector<ChartLine>& lines) {
    std::string svg = "<g class=\"key\" font-size=\"12\">";
    int x = Left;
    for (const ChartLine& line : lines) {
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"8\" width=\"14\" height=\"4\" fill=\"" + HtmlEscape(line.colour) +
               "\"/><text x=\"" + std::to_string(x + 18) + "\" y=\"14\" fill=\"#e8e4d8\">" + HtmlEscape(line.label) +
               "</text>";
        // Room for the swatch and gaps, plus 7 units per byte of the label as an estimate of its
        // width: a 4-byte label moves the next entry 56 units on.
        x += 28 + 7 * (int)line.label.size();
    }
    return svg + "</g>";
}

// Leaves the svg element open; the caller appends the closing tag.
static std::string Open(const ChartFrame& f) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" id=\"" + HtmlEscape(f.id) + "\" viewBox=\"0 0 " +
           std::to_string(Width) + " " + std::to_string(Height) + "\" role=\"img\" aria-label=\"" + HtmlEscape(f.title) +
           "\"><title>" + HtmlEscape(f.title) + "</title>";
}

std::string LineChartSvg(const ChartFrame& frame, const std::vector<ChartLine>& lines) {
    std::string svg = Open(frame) + Axes(frame);
    for (const ChartLine& line : lines) svg += Polyline(frame, line);
    return svg + Key(lines) + "</svg>";
}

// The area between one stretch of a line and zero, split where it crosses, each piece in the
// colour of its side.
static std::string Areas(const ChartFrame& f, double x0, double y0, double x1, double y1) {
    std::string svg, zero = Fixed(PlotY(f, 0));
    auto piece = [&](double a, double ya, double b, double yb) {
        // A piece never crosses zero, so the sum of its ends has the sign of its side.
        bool behind = ya + yb > 0;
        svg += "<polygon fill=\"" + std::string(behind ? Behind : Ahead) + "\" fill-opacity=\".35\" points=\"" +
               Fixed(PlotX(f, a)) + "," + zero + " " + Fixed(PlotX(f, a)) + "," + Fixed(PlotY(f, ya)) + " " +
               Fixed(PlotX(f, b)) + "," + Fixed(PlotY(f, yb)) + " " + Fixed(PlotX(f, b)) + "," + zero + "\"/>";
    };
    if ((y0 < 0 && y1 > 0) || (y0 > 0 && y1 < 0)) {
        // The signs differ, so the divisor cannot be zero. From (0, -1) to (4, 3) the crossing is
        // at 0 + 4 * (-1 / -4) = 1: green up to 1, red after it.
        double xc = x0 + (x1 - x0) * (y0 / (y0 - y1));
        piece(x0, y0, xc, 0);
        piece(xc, 0, x1, y1);
    } else if (y0 != 0 || y1 != 0) {
        piece(x0, y0, x1, y1);
    }
    return svg;
}

std::string DifferenceChartSvg(const ChartFrame& frame, const std::vector<ChartLine>& lines) {
    std::string svg = Open(frame) + Axes(frame);
    // Areas use every neighbouring pair of points, while the line drawn over them is thinned. A
    // line with fewer than two points gets no area.
    for (const ChartLine& line : lines)
        for (size_t i = 1; i < line.xs.size() && i < line.ys.size(); i++)
            svg += Areas(frame, line.xs[i - 1], line.ys[i - 1], line.xs[i], line.ys[i]);
    for (const ChartLine& line : lines) svg += Polyline(frame, line);
    return svg + Key(lines) + "</svg>";
}
