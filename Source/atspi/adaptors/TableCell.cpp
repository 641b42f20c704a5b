// org.a11y.atspi.TableCell: a cell's place in its table (a column title's too),
// which the table itself keeps, and the title of its column.

#include "Adaptor.h"

namespace glimt_atspi
{
namespace
{
    // A place as first made means "in no table": -1 is no row or column, and a span of 0 covers
    // nothing. placeOf returns it unchanged where there is no usable table.
    struct Place
    {
        // Not owned. Not null whenever row or column is 0 or more, which columnTitles relies on.
        const juce::AccessibilityHandler* table = nullptr;
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    };

    Place placeOf (const Call& call)
    {
        Place place;
        // The cell interface is there because the adaptor applies only to handlers that have one.
        place.table = call.handler().getCellInterface()->getTableHandler();

        // Returns a fresh place, not the one begun above, so that a handler without a table
        // interface is not passed on as the cell's table.
        if (place.table == nullptr || place.table->getTableInterface() == nullptr)
            return {};

        const auto& table = *place.table->getTableInterface();

        // Row and column are asked for separately, and either may be missing: an object with a
        // column but no row keeps row -1 and row span 0.
        if (const auto rows = table.getRowSpan (call.handler()))
            place.row = rows->begin, place.rowSpan = rows->num;

        if (const auto columns = table.getColumnSpan (call.handler()))
            place.column = columns->begin, place.columnSpan = columns->num;

        return place;
    }

    // The title of the cell's column, where the cell is in a row of the table.
    std::vector<const juce::AccessibilityHandler*> columnTitles (const Place& place)
    {
        // Also keeps the null table of an empty place from being dereferenced below.
        if (place.row < 0 || place.column < 0)
            return {};

        const auto titles = columnTitlesOf (*place.table);

        // The titles can be fewer than the columns, so the column is checked against the list
        // itself.
        if (place.column >= static_cast<int> (titles.size()))
            return {};

        return { titles[static_cast<std::size_t> (place.column)] };
    }
}

const Adaptor& tableCellAdaptor()
{
    static const Adaptor adaptor
    {
        tableCellInterface,
        [] (const Target& target) { return ! target.isRoot && target.handler->getCellInterface() != nullptr; },
        {
            { "GetRowColumnSpan", "", [] (const Call& call)
            {
                // One lookup for all four numbers. A cell of one row and one column at row 2,
                // column 1 gives 2, 1, 1, 1; an object without a table gives -1, -1, 0, 0.
                const auto place = placeOf (call);
                return call.reply ([&] (Writer& w)
                {
                    w.int32 (place.row);
                    w.int32 (place.column);
                    w.int32 (place.rowSpan);
                    w.int32 (place.columnSpan);
                });
            } },

            { "GetColumnHeaderCells", "", [] (const Call& call)
            {
                const auto titles = columnTitles (placeOf (call));
                return call.reply ([&] (Writer& w)
                {
                    // One reference at most. Without a title the array is empty but keeps its
                    // element type.
                    w.array ("(so)", [&] (Writer& a) { for (auto* title : titles) call.writeRef (a, title); });
                });
            } },

            { "GetRowHeaderCells", "", [] (const Call& call)
            {
                return call.reply ([] (Writer& w) { w.array ("(so)", [] (Writer&) {}); });
            } },
        },
        [] (const Call& call) -> std::vector<Property>
        {
            // Copied into each writer, so the four properties agree with each other. The table's
            // writer needs the call as well and holds it by reference, so it must run while the
            // call lasts.
            const auto place = placeOf (call);

            return { property ("RowSpan",    "i",    [place] (Writer& w) { w.int32 (place.rowSpan); }),
                     property ("ColumnSpan", "i",    [place] (Writer& w) { w.int32 (place.columnSpan); }),
                     property ("Position",   "(ii)", [place] (Writer& w)
                     {
                         // One structure of two numbers, where GetRowColumnSpan sends its numbers
                         // side by side.
                         w.structure ([&] (Writer& s) { s.int32 (place.row); s.int32 (place.column); });
                     }),
                     property ("Table",      "(so)", [place, &call] (Writer& w) { call.writeRef (w, place.table); }) };
        },
        nullptr
    };

    return adaptor;
}
}
