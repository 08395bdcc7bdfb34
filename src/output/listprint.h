#pragma once

#include "output/listexport.h"

class QPagedPaintDevice;
class QWidget;

namespace kalawa {

// Paints an exported list the way its page looks: the title, then the table
// with its heading row on every page, the row colours and alignment of the
// page, then the subtitle; a report's further tables follow, each from a new
// page under its title. Painting straight to the printer keeps a long list
// from being laid out as one huge document, page after page; beyond a second
// it shows progress over parent with "Batal", and the program keeps answering
// meanwhile.
void printList(QPagedPaintDevice *printer, const ListExport &list, QWidget *parent);

} // namespace kalawa
