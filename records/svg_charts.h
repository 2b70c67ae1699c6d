// Charts drawn by the server as SVG, small enough for a phone and read without JavaScript:
// lines (or steps) of figures against one axis, and differences drawn as areas, ahead in green
// and behind in red. Every label is escaped; the numbers are the server's own.
#pragma once
#include <string>
#include <vector>

// One line of a chart: its points in the chart's units, its colour and the key's label.
struct ChartLine {
    std::vector<double> xs, ys;
    std::string colour;  // a CSS colour of the server's own
    std::string label;
    bool steps;          // held level until the next point (a record's history)
    bool dashed;
};

// The frame of a chart: its title, the axes' ranges and how their numbers read.
struct ChartFrame {
    std::string title, id;  // id: the element's id, for the page's links
    double xMin, xMax, yMin, yMax;
    int xUnit, yUnit;       // a ChartUnit for each axis's numbers
};

// How an axis's numbers are written.
// A rank is drawn negated, so that the first place is at the top, and written as the place.
enum ChartUnit { ChartCount, ChartSeconds, ChartPercent, ChartDate, ChartDateTime, ChartRunTime, ChartDelta, ChartRank };

// The most points a line keeps: longer lines are thinned evenly, their ends kept.
enum { ChartMaxPoints = 240 };

// A chart of lines, with its key.
std::string LineChartSvg(const ChartFrame& frame, const std::vector<ChartLine>& lines);
// A chart of differences: for each line the area between it and zero, green below (ahead)
// and red above (behind), and the line itself over it.
std::string DifferenceChartSvg(const ChartFrame& frame, const std::vector<ChartLine>& lines);
// An axis's number as the chart writes it: 90 s -> "1:30", 1.5e12 ms -> "2017-07-14", a
// difference of 4.25 s -> "+4.3", a rank drawn as -3 -> "3".
std::string ChartNumber(double value, int unit);
