/*
 * Draws a grid of text and makes each title and cell a child component, so that focus and screen
 * readers can address them singly. show() stores the rows first, then brings the number of cells,
 * their texts, the Tab stop and their bounds into line with them. Arrow keys go through
 * focus_cell(), which clamps the target and grabs the focus; the cell's focusGained() then records
 * the position and tells the listener. Titles and cells are found by index, so both lists must
 * keep the order of the columns.
 */
#include "TextTable.h"

#include "OneLineText.h"

#include <utility>

namespace
{
    // The texts' size, as the trainer screen's labels have theirs.
    constexpr float text_height = 14.0f;

    const auto grid_colour = juce::Colour::fromRGB (215, 215, 215);
    const auto focus_colour = juce::Colour::fromRGB (0, 0, 128);
    const auto focused_cell_colour = juce::Colour::fromRGB (200, 215, 240);

    // A table's cell or column title, to screen readers: its text, and its place.
    class TablePart : public juce::AccessibilityCellInterface
    {
    public:
        explicit TablePart (juce::Component& table_component) : table (table_component) {}

        int getDisclosureLevel() const override                                 { return 0; }
        const juce::AccessibilityHandler* getTableHandler() const override      { return table.getAccessibilityHandler(); }

    private:
        juce::Component& table;
    };
}

class TextTable::ColumnTitle : public juce::Component
{
public:
    ColumnTitle (TextTable& owner, const juce::String& text) : table (owner)
    {
        // The component's title is the only copy of the text: paint() draws it and the
        // accessibility handler gives it as the name.
        setTitle (text);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (text_height, juce::Font::bold));
        one_line_text::draw (g, getTitle(), getLocalBounds().reduced (4, 0).toFloat(), juce::Justification::centredLeft);
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::column, juce::AccessibilityActions {},
                                                             juce::AccessibilityHandler::Interfaces { std::make_unique<TablePart> (table) });
    }

private:
    TextTable& table;
};

class TextTable::Cell : public juce::Component
{
public:
    Cell (TextTable& owner, int cell_row, int cell_column)
        : table (owner), row (cell_row), column (cell_column)
    {
        // A new cell is no Tab stop; show() or focus_cell() turns that on for the one cell that
        // is.
        setWantsKeyboardFocus (false);
    }

    void set_text (const juce::String& text)
    {
        // The cell's name is its text, which is what a screen reader says of it.
        if (text != getTitle())
        {
            setTitle (text);
            repaint();
        }
    }

    void paint (juce::Graphics& g) override
    {
        // Only the cell's own focus counts here. Nothing is stored for the highlight, which is why
        // gaining and losing the focus must each repaint.
        if (hasKeyboardFocus (false))
        {
            g.fillAll (focused_cell_colour);
            g.setColour (focus_colour);
            g.drawRect (getLocalBounds(), 2);
        }

        g.setColour (juce::Colours::black);
        g.setFont (text_height);
        one_line_text::draw (g, getTitle(), getLocalBounds().reduced (6, 0).toFloat(),
                             table.columns[static_cast<std::size_t> (column)].justification);
    }

    void focusGained (FocusChangeType) override
    {
        // Recorded before the listener is called, so that current_row_index() already gives the
        // new row inside on_cell_focused.
        table.current_row = row;
        table.current_column = column;

        // Tab comes back to this cell, and to no other of the table.
        for (auto& cell : table.cells)
            cell->setWantsKeyboardFocus (cell.get() == this);

        repaint();

        if (table.on_cell_focused != nullptr)
            table.on_cell_focused (row, column);
    }

    void focusLost (FocusChangeType) override   { repaint(); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        // Key combinations are left unhandled, so that shortcuts can still reach the components
        // above.
        if (key.getModifiers().isAnyModifierKeyDown())
            return false;

        const auto code = key.getKeyCode();
        const auto last_row = table.row_count() - 1;

        // The targets may lie outside the table, since focus_cell() clamps them: Up in row 0 asks
        // for row -1 and stays in row 0. The key counts as handled even then.
        if (code == juce::KeyPress::upKey)          table.focus_cell (row - 1, column);
        else if (code == juce::KeyPress::downKey)   table.focus_cell (row + 1, column);
        else if (code == juce::KeyPress::leftKey)   table.focus_cell (row, column - 1);
        else if (code == juce::KeyPress::rightKey)  table.focus_cell (row, column + 1);
        else if (code == juce::KeyPress::homeKey)   table.focus_cell (0, column);
        else if (code == juce::KeyPress::endKey)    table.focus_cell (last_row, column);
        else return false;

        return true;
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::cell, juce::AccessibilityActions {},
                                                             juce::AccessibilityHandler::Interfaces { std::make_unique<TablePart> (table) });
    }

    TextTable& table;
    const int row, column;
};

TextTable::TextTable (const juce::String& name, std::vector<TextTableColumn> table_columns)
    : columns (std::move (table_columns))
{
    setTitle (name);

    // Its cells and column titles are the table's to screen readers.
    setFocusContainerType (FocusContainerType::focusContainer);
    addAndMakeVisible (header);

    // One title per column, in column order: resized() and getColumnSpan() take a title's index as
    // its column.
    for (const auto& column : columns)
    {
        titles.push_back (std::make_unique<ColumnTitle> (*this, column.title));
        header.addAndMakeVisible (*titles.back());
    }
}

TextTable::~TextTable()
{
    // The cells go before the table whose handler they name.
    cells.clear();
}

void TextTable::show (std::vector<std::vector<juce::String>> rows)
{
    // Must come first, as row_count() is the size of texts and everything below depends on it.
    texts = std::move (rows);
    const auto wanted = static_cast<std::size_t> (row_count() * column_count());
    // Asked before any cell goes, because the focused cell may be among those removed.
    const auto had_focus = hasKeyboardFocus (true);

    // Cells lie row by row and the number of columns is fixed, so removing from the end leaves the
    // row and column of the others right.
    while (cells.size() > wanted)
        cells.pop_back();

    while (cells.size() < wanted)
    {
        // The index gives the place: with 3 columns, cell 7 is in row 2, column 1.
        const auto index = static_cast<int> (cells.size());
        cells.push_back (std::make_unique<Cell> (*this, index / column_count(), index % column_count()));
        addAndMakeVisible (*cells.back());
    }

    for (auto& cell : cells)
        cell->set_text (cell_text (cell->row, cell->column));

    // The cell Tab comes to, kept where it was as far as the table still reaches.
    current_row = juce::jlimit (0, juce::jmax (0, row_count() - 1), current_row);

    // With 4 rows left, a current row of 7 has become 3 by now. The column needs no clamping,
    // since it starts at 0 and is otherwise only taken from a focused cell.
    for (auto& cell : cells)
        cell->setWantsKeyboardFocus (cell->row == current_row && cell->column == current_column);

    // New cells have no size yet, and a change of rows alone does not call resized().
    lay_out_cells();

    // The focus is only restored if the table had it before, so new rows never take it from
    // another component. Restoring it runs focusGained(), and so the listener, again.
    if (had_focus && ! hasKeyboardFocus (true))
        focus_cell (current_row, current_column);
}

juce::String TextTable::cell_text (int row, int column) const
{
    if (row < 0 || row >= row_count() || column < 0 || column >= column_count())
        return {};

    // A row may hold fewer texts than there are columns; the cells left over are blank.
    const auto& texts_of_row = texts[static_cast<std::size_t> (row)];
    return static_cast<std::size_t> (column) < texts_of_row.size() ? texts_of_row[static_cast<std::size_t> (column)] : juce::String();
}

TextTable::Cell* TextTable::cell_at (int row, int column) const
{
    if (row < 0 || row >= row_count() || column < 0 || column >= column_count())
        return nullptr;

    // The reverse of the division in show(): row 2, column 1 of 3 columns is cell 7.
    return cells[static_cast<std::size_t> (row * column_count() + column)].get();
}

void TextTable::focus_cell (int row, int column)
{
    // Without rows the upper limit would be -1; jmax keeps it at 0, and cell_at() then finds no
    // cell, so nothing happens.
    if (auto* cell = cell_at (juce::jlimit (0, juce::jmax (0, row_count() - 1), row),
                              juce::jlimit (0, column_count() - 1, column)))
    {
        // Needed before the grab: JUCE does not give the focus to a component that does not want
        // it. focusGained() then clears the flag on the other cells.
        cell->setWantsKeyboardFocus (true);
        cell->grabKeyboardFocus();
    }
}

int TextTable::column_x (int column) const
{
    // Each column starts at the share of the width that those left of it take.
    auto before = 0.0f;

    for (int c = 0; c < column; ++c)
        before += columns[static_cast<std::size_t> (c)].share;

    // Rounded down to a whole pixel: at a width of 400 and shares of 0.25, 0.5 and 0.25, the
    // columns start at 0, 100 and 300.
    return static_cast<int> (static_cast<float> (getWidth()) * before);
}

void TextTable::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (grid_colour);

    // Row 0 gives the line under the titles, and the last pass, at row_count(), the one under the
    // last row. With 3 rows they lie at 22, 44, 66 and 88.
    for (int row = 0; row <= row_count(); ++row)
        g.drawHorizontalLine ((row + 1) * row_height, 0.0f, static_cast<float> (getWidth()));

    // Starts at 1, as the outline drawn last covers the left edge.
    for (int column = 1; column < column_count(); ++column)
        g.drawVerticalLine (column_x (column), 0.0f, static_cast<float> (row_height * (row_count() + 1)));

    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds());
}

void TextTable::resized()
{
    header.setBounds (0, 0, getWidth(), row_height);

    for (int column = 0; column < column_count(); ++column)
    {
        // The last column runs to the table's edge, so neither rounding nor shares that fall short
        // of 1 leave a gap. lay_out_cells() uses the same edges, which keeps titles and cells
        // aligned.
        const auto right = column + 1 < column_count() ? column_x (column + 1) : getWidth();
        titles[static_cast<std::size_t> (column)]->setBounds (column_x (column), 0, right - column_x (column), row_height);
    }

    lay_out_cells();
}

void TextTable::lay_out_cells()
{
    for (auto& cell : cells)
    {
        const auto left = column_x (cell->column);
        const auto right = cell->column + 1 < column_count() ? column_x (cell->column + 1) : getWidth();
        // One row further down than its index, since the titles take the first: row 0 starts at
        // 22.
        cell->setBounds (left, (cell->row + 1) * row_height, right - left, row_height);
    }
}

std::unique_ptr<juce::AccessibilityHandler> TextTable::createAccessibilityHandler()
{
    // Keeps no copy of rows or cells but asks the table at each call, so it stays right after
    // show() has changed them.
    class Table : public juce::AccessibilityTableInterface
    {
    public:
        explicit Table (TextTable& t) : table (t) {}

        int getNumRows() const override                 { return table.row_count(); }
        int getNumColumns() const override              { return table.column_count(); }
        // Rows have no component of their own, hence no handler to give; cells are reached by row
        // and column instead.
        const juce::AccessibilityHandler* getRowHandler (int) const override    { return nullptr; }
        const juce::AccessibilityHandler* getHeaderHandler() const override     { return table.header.getAccessibilityHandler(); }

        const juce::AccessibilityHandler* getCellHandler (int row, int column) const override
        {
            auto* cell = table.cell_at (row, column);
            return cell != nullptr ? cell->getAccessibilityHandler() : nullptr;
        }

        juce::Optional<Span> getRowSpan (const juce::AccessibilityHandler& handler) const override
        {
            // The handler may belong to some other component, or to a cell of another table, whose
            // row would mean nothing here; both get an empty answer.
            if (auto* cell = dynamic_cast<const Cell*> (&handler.getComponent()); cell != nullptr && &cell->table == &table)
                return Span { cell->row, 1 };

            return {};
        }

        juce::Optional<Span> getColumnSpan (const juce::AccessibilityHandler& handler) const override
        {
            if (auto* cell = dynamic_cast<const Cell*> (&handler.getComponent()); cell != nullptr && &cell->table == &table)
                return Span { cell->column, 1 };

            // Titles have a column but no row: they are looked up here by their index, while
            // getRowSpan() answers for cells only.
            for (std::size_t column = 0; column < table.titles.size(); ++column)
                if (&handler.getComponent() == table.titles[column].get())
                    return Span { static_cast<int> (column), 1 };

            return {};
        }

        void showCell (const juce::AccessibilityHandler&) const override {}

    private:
        TextTable& table;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::table, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<Table> (*this) });
}
