// org.a11y.atspi.Table: a grid of cells (the learning curve's checkpoints), by
// row and column and by index (row * columns + column), as GTK's tables number
// them. Nothing in it can be selected.

#include "Adaptor.h"

namespace glimt_atspi
{
namespace
{
    // Dereferenced unchecked: the adaptor applies only to objects that have a table interface, so
    // use this from its methods alone.
    juce::AccessibilityTableInterface& tableOf (const Call& call)
    {
        return *call.handler().getTableInterface();
    }

    // The call's row and column ("ii"), where the table has such a cell.
    std::optional<std::pair<int, int>> cellOf (const Call& call)
    {
        Reader arguments (call.message);
        // Declarators in one declaration are initialised from left to right, so the row is read
        // first, as the arguments come.
        const auto row = arguments.int32(), column = arguments.int32();
        auto& table = tableOf (call);

        // Rows and columns count from 0, so a number equal to the count is already outside. The
        // callers turn the empty result into -1, 0 or a null reference instead of a D-Bus error.
        if (row < 0 || column < 0 || row >= table.getNumRows() || column >= table.getNumColumns())
            return std::nullopt;

        return std::pair<int, int> { row, column };
    }

    // The call's index ("i") as a row and column, where the table has such a cell.
    std::optional<std::pair<int, int>> cellAtIndex (const Call& call)
    {
        const auto index = Reader (call.message).int32();
        auto& table = tableOf (call);
        const auto columns = table.getNumColumns();

        // The column count is tested before the division, which an empty table would otherwise
        // make a division by zero. With 4 rows of 3 columns, index 11 is the last cell, and 12 is
        // refused because 12 / 3 is 4, the number of rows.
        if (index < 0 || columns <= 0 || index / columns >= table.getNumRows())
            return std::nullopt;

        // With 3 columns, index 7 is row 2, column 1. GetIndexAt does the reverse.
        return std::pair<int, int> { index / columns, index % columns };
    }

    // Null for a column outside the titles. The list is measured by its own size, not by the
    // table's column count, so a table with fewer titles than columns is not read past their end.
    // Both callers answer for null.
    const juce::AccessibilityHandler* columnTitle (const Call& call, int column)
    {
        const auto titles = columnTitlesOf (call.handler());
        return column >= 0 && column < static_cast<int> (titles.size()) ? titles[static_cast<std::size_t> (column)] : nullptr;
    }

    // The value is copied into the writer, so a temporary may be passed.
    DBusMessage* integer (const Call& call, int value)
    {
        return call.reply ([value] (Writer& w) { w.int32 (value); });
    }

    // Answers both the questions whether something is selected and the requests to change the
    // selection, without reading the arguments.
    DBusMessage* no (const Call& call)
    {
        return call.reply ([] (Writer& w) { w.boolean (false); });
    }

    // The array is empty but still typed as int32, since D-Bus needs the element type even where
    // there are no elements.
    DBusMessage* none (const Call& call)
    {
        return call.reply ([] (Writer& w) { w.array ("i", [] (Writer&) {}); });
    }
}

const Adaptor& tableAdaptor()
{
    // Applies only where the handler has a table interface, which the helpers above count on. It
    // has no setter, so the Properties handler refuses to set what is listed at the end.
    static const Adaptor adaptor
    {
        tableInterface,
        [] (const Target& target) { return ! target.isRoot && target.handler->getTableInterface() != nullptr; },
        {
            { "GetAccessibleAt", "ii", [] (const Call& call)
            {
                const auto cell = cellOf (call);
                // Null where the table has no such cell, and getCellHandler can also return null
                // for one within the bounds; either way a reference is written.
                auto* handler = cell ? tableOf (call).getCellHandler (cell->first, cell->second) : nullptr;
                return call.reply ([&] (Writer& w) { call.writeRef (w, handler); });
            } },

            { "GetIndexAt", "ii", [] (const Call& call)
            {
                const auto cell = cellOf (call);
                // Row 2, column 1 of a table with 3 columns is 2 * 3 + 1 = 7. An index of -1 says
                // that there is no such cell, as 0 is a real one.
                return integer (call, cell ? cell->first * tableOf (call).getNumColumns() + cell->second : -1);
            } },

            { "GetRowAtIndex", "i", [] (const Call& call)
            {
                const auto cell = cellAtIndex (call);
                return integer (call, cell ? cell->first : -1);
            } },

            { "GetColumnAtIndex", "i", [] (const Call& call)
            {
                const auto cell = cellAtIndex (call);
                return integer (call, cell ? cell->second : -1);
            } },

            { "GetRowDescription", "i", [] (const Call& call)
            {
                return call.reply ([] (Writer& w) { w.string (std::string()); });
            } },

            { "GetColumnDescription", "i", [] (const Call& call)
            {
                // The title is the accessible title of the column's header, looked up anew on each
                // call.
                auto* title = columnTitle (call, Reader (call.message).int32());
                return call.reply ([&] (Writer& w) { w.string (title != nullptr ? title->getTitle() : juce::String()); });
            } },

            { "GetRowExtentAt", "ii", [] (const Call& call)       { return integer (call, cellOf (call) ? 1 : 0); } },
            { "GetColumnExtentAt", "ii", [] (const Call& call)    { return integer (call, cellOf (call) ? 1 : 0); } },

            { "GetRowHeader", "i", [] (const Call& call)
            {
                // Only columns have titles here, so the reference is null whatever the row.
                return call.reply ([&] (Writer& w) { call.writeRef (w, nullptr); });
            } },

            { "GetColumnHeader", "i", [] (const Call& call)
            {
                auto* title = columnTitle (call, Reader (call.message).int32());
                // The object whose title GetColumnDescription sends as text, so the two agree on a
                // column.
                return call.reply ([&] (Writer& w) { call.writeRef (w, title); });
            } },

            { "GetSelectedRows", "", none },
            { "GetSelectedColumns", "", none },
            { "IsRowSelected", "i", no },
            { "IsColumnSelected", "i", no },
            { "IsSelected", "ii", no },
            { "AddRowSelection", "i", no },
            { "AddColumnSelection", "i", no },
            { "RemoveRowSelection", "i", no },
            { "RemoveColumnSelection", "i", no },

            { "GetRowColumnExtentsAtIndex", "i", [] (const Call& call)
            {
                // Looked up once, so that the fields below describe the same cell.
                const auto cell = cellAtIndex (call);
                return call.reply ([&] (Writer& w)
                {
                    // The six values go out in a fixed order: found, row, column, row extent,
                    // column extent, selected. With 4 rows of 3 columns, index 7 gives true, 2, 1,
                    // 1, 1, false, and index 12 gives false, -1, -1, 0, 0, false.
                    w.boolean (cell.has_value());
                    w.int32 (cell ? cell->first : -1);
                    w.int32 (cell ? cell->second : -1);
                    w.int32 (cell ? 1 : 0);
                    w.int32 (cell ? 1 : 0);
                    w.boolean (false);
                });
            } },
        },
        [] (const Call& call) -> std::vector<Property>
        {
            auto& table = tableOf (call);
            // Read once here and copied into the writers, which then do not touch the table.
            const auto rows = table.getNumRows(), columns = table.getNumColumns();

            // Caption and Summary hold the call by reference, as writing a reference goes through
            // it. The list must therefore be used up before the call ends, as the Properties
            // handler does.
            return { property ("NRows",            "i",    [rows] (Writer& w) { w.int32 (rows); }),
                     property ("NColumns",         "i",    [columns] (Writer& w) { w.int32 (columns); }),
                     property ("Caption",          "(so)", [&call] (Writer& w) { call.writeRef (w, nullptr); }),
                     property ("Summary",          "(so)", [&call] (Writer& w) { call.writeRef (w, nullptr); }),
                     property ("NSelectedRows",    "i",    [] (Writer& w) { w.int32 (0); }),
                     property ("NSelectedColumns", "i",    [] (Writer& w) { w.int32 (0); }) };
        },
        nullptr
    };

    return adaptor;
}
}
