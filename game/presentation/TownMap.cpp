/*
 * Reads the drawn rows into a padded grid, then answers questions about cells, groups of cells and
 * world positions from it. The constructor first scans the raw file text for the place of each row
 * string, which the parsed JSON does not give, and problemAt later turns those places into a line
 * and column. A fault in one row or group is appended to the caller's list and the work goes on,
 * so one pass can report several.
 */
#include "game/presentation/TownMap.hpp"

#include <cmath>

namespace {

// Where the string literals of the "map" array start in the file (line, column of the opening
// quote, both from 1), so that a bad cell is named where the designer typed it.
void locateRows(const std::string& text, std::vector<int>& lines, std::vector<int>& columns) {
    // A plain text search: the first "map" in the file is taken, and both lists stay empty when it
    // or a bracket after it is absent.
    const auto key = text.find("\"map\"");
    if (key == std::string::npos) return;
    auto open = text.find('[', key);
    if (open == std::string::npos) return;
    int line = 1, lineStart = 0;
    for (std::size_t i = 0; i < open; ++i)
        if (text[i] == '\n') ++line, lineStart = int(i) + 1;
    // The inner loop steps over a row string whole, so a ']' drawn as a cell does not end the
    // scan, nor does an escaped quote end the string.
    for (std::size_t i = open + 1; i < text.size() && text[i] != ']'; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = int(i) + 1;
        } else if (text[i] == '"') {
            lines.push_back(line);
            columns.push_back(int(i) - lineStart + 1);
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        }
    }
}

} // namespace

TownMap::TownMap(std::string fileLabel, const std::string& text, const nlohmann::json& rows, glm::vec2 origin,
                 std::vector<eng::ContentProblem>& problems)
    : file_(std::move(fileLabel)), origin_(origin) {
    locateRows(text, lines_, columns_);
    if (!rows.is_array() || rows.empty()) {
        problems.push_back(problem("/map", "expected the town's rows: a list of text, one character a 5 × 5 cell"));
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].is_string()) {
            problems.push_back(problem("/map/" + std::to_string(i), "expected a row of cells as text"));
            // The empty row holds the place, so the rows after it keep their index and with it
            // their world position.
            cells_.emplace_back();
            continue;
        }
        cells_.push_back(rows[i].get<std::string>());
    }
    cols_ = int(cells_.front().size());
    // The parameter rows hides the method of that name, hence this->.
    for (int r = 1; r < this->rows(); ++r)
        if (int(cells_[std::size_t(r)].size()) != cols_)
            problems.push_back(problemAt(r, 0, "the row has " + std::to_string(cells_[std::size_t(r)].size()) +
                                                   " cells, the first row " + std::to_string(cols_) + "; every row is as wide"));
    // Short rows are padded and long ones cut, because at() checks the column against cols_ alone
    // and would otherwise read past the end of a short row.
    for (auto& row : cells_) row.resize(std::size_t(cols_), ' ');
}

eng::ContentProblem TownMap::problemAt(int r, int c, const std::string& reason) const {
    eng::ContentProblem p;
    p.file = file_;
    p.path = "map row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1);
    if (const char ch = at(r, c); ch > ' ') p.path += " ('" + std::string(1, ch) + "')";
    if (std::size_t(r) < lines_.size()) {
        p.line = lines_[std::size_t(r)];
        // The stored column is that of the opening quote: with the quote at column 5, cell 0
        // stands at column 6.
        p.column = columns_[std::size_t(r)] + 1 + c;
    }
    p.reason = reason;
    return p;
}

eng::ContentProblem TownMap::problem(const std::string& path, const std::string& reason) const {
    eng::ContentProblem p;
    p.file = file_;
    p.path = path;
    p.reason = reason;
    return p;
}

std::vector<TownMap::Rect> TownMap::rectangles(char ch, std::vector<eng::ContentProblem>& problems) const {
    std::vector<Rect> out;
    std::vector<std::vector<bool>> seen(std::size_t(rows()), std::vector<bool>(std::size_t(cols_), false));
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols_; ++c) {
            if (at(r, c) != ch || seen[std::size_t(r)][std::size_t(c)]) continue;
            // Flood the group, keeping its bounds and size.
            int minR = r, maxR = r, minC = c, maxC = c, count = 0;
            std::vector<std::pair<int, int>> todo{{r, c}};
            seen[std::size_t(r)][std::size_t(c)] = true;
            while (!todo.empty()) {
                const auto [y, x] = todo.back();
                todo.pop_back();
                ++count;
                minR = std::min(minR, y), maxR = std::max(maxR, y), minC = std::min(minC, x), maxC = std::max(maxC, x);
                for (const auto& [dy, dx] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int ny = y + dy, nx = x + dx;
                    // Off the map at() gives '\0', so this comparison has to come first: it keeps
                    // seen from being indexed out of range.
                    if (at(ny, nx) == ch && !seen[std::size_t(ny)][std::size_t(nx)]) {
                        seen[std::size_t(ny)][std::size_t(nx)] = true;
                        todo.emplace_back(ny, nx);
                    }
                }
            }
            const Rect rect{minR, minC, maxR - minR + 1, maxC - minC + 1};
            // Only a filled rectangle has as many cells as its bounds: an L of three cells in a 2
            // × 2 box counts 3, not 4.
            if (count == rect.rows * rect.cols) {
                out.push_back(rect);
                continue;
            }
            // Name the first cell the rectangle lacks.
            for (int y = minR; y <= maxR; ++y)
                for (int x = minC; x <= maxC; ++x)
                    if (at(y, x) != ch) {
                        problems.push_back(problemAt(y, x, "the '" + std::string(1, ch) + "' cells from row " +
                                                               std::to_string(minR + 1) + ", column " + std::to_string(minC + 1) +
                                                               " must fill a rectangle, and this cell of it is not '" +
                                                               std::string(1, ch) + "'"));
                        // Moving y past maxR ends the outer loop as well, so a faulty group gives
                        // a single report.
                        y = maxR + 1;
                        break;
                    }
        }
    return out;
}

glm::vec3 TownMap::cellCentre(int r, int c) const {
    // origin_.y is a world z, and z falls as rows go down: with origin (-50, 100), row 2, column 3
    // has its centre at x -32.5, z 87.5.
    return {origin_.x + kCell * (float(c) + 0.5f), 0, origin_.y - kCell * (float(r) + 0.5f)};
}

glm::vec3 TownMap::centre(const Rect& r) const {
    return {(westX(r) + eastX(r)) / 2, 0, (northZ(r) + southZ(r)) / 2};
}

bool TownMap::cellAt(glm::vec3 p, int& r, int& c) const {
    // Rounding down puts a point 1 unit west of the map in column -1; a plain cast would give 0
    // and count it as inside. Both r and c are written even when the result is false.
    c = int(std::floor((p.x - origin_.x) / kCell));
    r = int(std::floor((origin_.y - p.z) / kCell));
    return inside(r, c);
}
