#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/ContentError.hpp"

// A town drawn as rows of characters, one character a 5 × 5 cell of ground: row 0 is the top of
// the screen (north, +z), column 0 the west edge (−x). It knows where each cell lies in the world
// and in the file (so that a fault names the line and column a designer edits), and finds the
// rectangles that groups of one character draw.
class TownMap {
public:
    static constexpr float kCell = 5;

    struct Rect {
        int row = 0, col = 0;     // the top-left cell
        int rows = 0, cols = 0;   // size in cells
        int lastRow() const { return row + rows - 1; }
        int lastCol() const { return col + cols - 1; }
    };

    // `rows` is the file's "map" array; `origin` the world (x, z) of the map's top-left corner.
    // Rows of unequal length and non-text rows are reported into `problems`.
    TownMap(std::string fileLabel, const std::string& text, const nlohmann::json& rows, glm::vec2 origin,
            std::vector<eng::ContentProblem>& problems);

    int rows() const { return int(cells_.size()); }
    int cols() const { return cols_; }
    bool inside(int r, int c) const { return r >= 0 && c >= 0 && r < rows() && c < cols_; }
    char at(int r, int c) const { return inside(r, c) ? cells_[std::size_t(r)][std::size_t(c)] : '\0'; }

    // A fault at one cell: "map row R, column C ('x'): reason", with the line and column in the file.
    eng::ContentProblem problemAt(int r, int c, const std::string& reason) const;
    // A fault of the file as a whole, at a JSON path such as "/sites/2".
    eng::ContentProblem problem(const std::string& path, const std::string& reason) const;

    // Every 4-connected group of `ch`, top to bottom, left to right; a group that is not a filled
    // rectangle is reported and left out.
    std::vector<Rect> rectangles(char ch, std::vector<eng::ContentProblem>& problems) const;

    // World positions (y = 0) of a cell's centre, a rectangle's centre, and its edges.
    glm::vec3 cellCentre(int r, int c) const;
    glm::vec3 centre(const Rect& r) const;
    float westX(const Rect& r) const { return origin_.x + kCell * float(r.col); }
    float eastX(const Rect& r) const { return origin_.x + kCell * float(r.col + r.cols); }
    float northZ(const Rect& r) const { return origin_.y - kCell * float(r.row); }
    float southZ(const Rect& r) const { return origin_.y - kCell * float(r.row + r.rows); }
    // The cell under a world point, or false when it lies off the map.
    bool cellAt(glm::vec3 p, int& r, int& c) const;

    glm::vec2 origin() const { return origin_; }
    float width() const { return kCell * float(cols_); }
    float height() const { return kCell * float(rows()); }

private:
    std::string file_;
    std::vector<std::string> cells_;
    std::vector<int> lines_, columns_;   // where each row's first character stands in the file (0: unknown)
    int cols_ = 0;
    glm::vec2 origin_{0};
};
