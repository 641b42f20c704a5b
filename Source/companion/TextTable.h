// A table of text for a companion view: a row of column titles, then rows of
// cells, each a line of text. One stop for Tab, on the cell last visited; the
// arrow keys go from cell to cell, Home and End to the first and last row, and
// a screen reader is given the table with each cell's row and column, and the
// column titles as its header.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

struct TextTableColumn
{
    juce::String title;                 // the header's text, and the column's name to screen readers
    float share;                        // of the table's width, from the left
    juce::Justification justification;  // of the column's cells' text
};

class TextTable : public juce::Component
{
public:
    // A table named `name` to screen readers, with these columns left to right.
    TextTable (const juce::String& name, std::vector<TextTableColumn> columns);
    ~TextTable() override;

    // Shows these rows, each a text per column; the cell Tab comes to stays
    // where it was as far as the table still reaches.
    void show (std::vector<std::vector<juce::String>> rows);

    int row_count() const       { return static_cast<int> (texts.size()); }
    int column_count() const    { return static_cast<int> (columns.size()); }

    // The cell's text as the table shows it; empty outside the table.
    juce::String cell_text (int row, int column) const;

    // Gives the cell the keyboard focus (clamped to the table), if it has any rows.
    void focus_cell (int row, int column);

    // The row of the cell Tab comes to, the one last focused.
    int current_row_index() const   { return current_row; }

    // Told, on the message thread, when a cell gains the keyboard focus.
    std::function<void (int row, int column)> on_cell_focused;

    void paint (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr int row_height = 22;

    class Cell;
    class ColumnTitle;

private:
    Cell* cell_at (int row, int column) const;
    int column_x (int column) const;
    void lay_out_cells();

    const std::vector<TextTableColumn> columns;
    std::vector<std::vector<juce::String>> texts;
    juce::Component header;
    std::vector<std::unique_ptr<ColumnTitle>> titles;
    std::vector<std::unique_ptr<Cell>> cells;   // row by row
    int current_row = 0, current_column = 0;    // the cell Tab comes to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextTable)
};
