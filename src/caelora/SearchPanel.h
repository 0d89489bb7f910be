// A search panel at the lower right: one line per row of its scene's table (a label, how the
// row's value is written, the range a believable value lies in), drawn in a column that ends at
// the right margin on one baseline per row, a line spacing apart from the bottom margin up;
// while the status is not current one state line stands on the first baseline instead. The
// lines are one HUDTextPanel (a texture uploaded when a line changed). No GL call but draw().
#pragma once

#include "HUDTextPanel.h"

#include <GL/glew.h>
#include <SDL_ttf.h>
#include <glm/mat4x4.hpp>

#include <cstddef>
#include <string>
#include <vector>

class HUDText;

class SearchPanel {
public:
    // The lowest baseline (the bottom margin) and the spacing of the rows, in head-up units.
    static constexpr GLfloat BOTTOM_BASELINE = 10.0f;
    static constexpr GLfloat LINE_SPACING = 15.0f;

    // How a row's value becomes its text: `label`, the value times `scale` with `decimals`
    // decimals, `unit`; or `label` and the CPU time (the value plus the task's earlier
    // episodes) as hours:minutes:seconds, checked by HUDText; or `label` and the value times
    // `scale`, in degrees, as a right ascension ("9h 36m 00s") or a declination ("+60° 13′ 12″"),
    // whole seconds (see Sexagesimal), `unit` after it.
    enum Format { FIXED, CPU_TIME, RIGHT_ASCENSION, DECLINATION };
    // Whether a row's text is written again at every status or only when its value changed.
    enum Renewal { EVERY_STATUS, ON_CHANGE };
    struct Row {
        const char* label;
        Format format;
        double scale;
        int decimals;
        const char* unit;
        // A believable value is a finite number in [low, high].
        double low;
        double high;
        Renewal renewal;
    };
    // A row of a scene's table: the row and the status field behind it, which the decoder's
    // `value(field)` gives (its `Field`, the schema's for the search decoders).
    template <class Decoder> struct Field {
        Row row;
        typename Decoder::Field field;
    };

    // Where the panel's lines stand; the rows come from the table, the rest is the scene's.
    struct Layout {
        std::size_t rows;
        // Lines of the scene's own above the rows (the gravity scene's clock), one spacing each.
        std::size_t linesAbove;
        // The column's left end, this far left of the head-up area's right edge.
        GLfloat column;
        // The canvas: its width, and how far it reaches above the highest baseline.
        int width;
        GLfloat headroom;
        // The baseline of row `row` (0 the top row; -1 the first line above the rows).
        GLfloat baseline(int row) const {
            return BOTTOM_BASELINE + LINE_SPACING * static_cast<GLfloat>(static_cast<int>(rows) - 1 - row);
        }
        int height() const { return static_cast<int>(baseline(-static_cast<int>(linesAbove)) + headroom); }
    };

    // A row's text for `value`; `earlierSeconds` and `check` serve CPU_TIME rows.
    static std::string text(const Row& row, double value, double earlierSeconds, HUDText& check);

    // The rows of a table laid out as `layout` (whose `rows` it sets), drawn under `camera` (the
    // scene's orthographic matrix, which must outlive the panel).
    template <class Decoder>
    SearchPanel(const Field<Decoder>* fields, std::size_t count, Layout layout, const glm::mat4* camera)
        : SearchPanel(rowsOf(fields, count), layout, camera) {}
    SearchPanel(const SearchPanel&) = delete;
    SearchPanel& operator=(const SearchPanel&) = delete;

    // Reads the status's values from `decoder` through the table the panel was made from.
    template <class Decoder> void read(const Field<Decoder>* fields, const Decoder& decoder) {
        for(std::size_t row = 0; row < m_rows.size(); ++row) m_read[row] = decoder.value(fields[row].field);
    }
    // The value read for row `row`, and the one its text was last written from (NaN before).
    double value(std::size_t row) const { return m_read[row]; }
    double written(std::size_t row) const { return m_values[row]; }
    // True when every value read is believable for its row.
    bool plausible() const;
    // Rewrites the text of each row due (every status, or a value that changed) from the values
    // read, as a plausible status's.
    void update(double earlierSeconds, HUDText& check);
    // Renders every row's text fitted from the column to the right margin of a head-up area
    // `hudWidth` wide, and the state line `state`, in `font`; no GL call.
    void setLines(TTF_Font* font, GLfloat hudWidth, const std::string& state);
    // Draws the panel at the lower right of a head-up area `hudWidth` wide: the rows while the
    // status is `current`, else the state line on the first baseline, ending at the margin where
    // it is wider than the column.
    void draw(GLfloat hudWidth, bool current);

    const Layout& layout() const { return m_layout; }
    std::size_t rows() const { return m_layout.rows; }
    // The column's left end in a head-up area `hudWidth` wide.
    GLfloat column(GLfloat hudWidth) const { return hudWidth - m_layout.column; }
    const std::string& text(std::size_t row) const { return m_texts[row]; }
    // Sets a row's text by hand (the scene's tests); the next setLines renders it.
    void setText(std::size_t row, const std::string& text) { m_texts[row] = text; }
    // The panel's lines: the rows, the state line (index rows()), then the scene's own.
    HUDTextPanel& lines() { return m_lines; }
    const HUDTextPanel& lines() const { return m_lines; }
    std::size_t stateLine() const { return m_layout.rows; }

private:
    template <class Decoder> static std::vector<Row> rowsOf(const Field<Decoder>* fields, std::size_t count) {
        std::vector<Row> rows;
        for(std::size_t row = 0; row < count; ++row) rows.push_back(fields[row].row);
        return rows;
    }
    SearchPanel(std::vector<Row> rows, Layout layout, const glm::mat4* camera);

    std::vector<Row> m_rows;
    Layout m_layout;
    // One baseline per row, top row first.
    std::vector<GLfloat> m_baselines;
    std::vector<std::string> m_texts;
    // The values read last, and those the texts were written from (NaN before the first status).
    std::vector<double> m_read;
    std::vector<double> m_values;
    HUDTextPanel m_lines;
};
