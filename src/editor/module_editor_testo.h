// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QString>

#include <optional>

class QPrinter;
class QTextDocument;
class RichTextBox;
class Stampanti;

// Printing the editor's rich text. Margins are in twips, measured from the paper's edges.

// Works out the text line width (paper width less the left and right margins) and the text
// height of a page (paper height less the top and bottom margins) on the default printer's
// paper in the printers' orientation, and makes the box break its lines at that width, as
// they will be printed. No print job is started.
void ImpostaLarghezzaStampa(RichTextBox *box, int leftMargin, int rightMargin, int topMargin, int bottomMargin,
                            int &lineWidth, int &pageHeight);
void ImpostaLarghezzaStampa(RichTextBox *box, int leftMargin, int rightMargin, int topMargin, int bottomMargin,
                            int &lineWidth, int &pageHeight, Stampanti &stampanti);

// Prints the box's whole content, page by page, as one job on the default printer (or on the
// printer the layer gives). A failure never takes the editor down: its reason is returned, for
// the user.
std::optional<QString> StampaRtf(RichTextBox *box, int leftMargin, int topMargin, int rightMargin, int bottomMargin);
std::optional<QString> StampaRtf(RichTextBox *box, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                                 Stampanti &stampanti);

// The work of StampaRtf on a printer already made: a copy of the document laid out in the
// text rectangle at the printer's resolution, one page of it per printed page. Stops at the
// first page that takes no line, so that margins leaving no room give one blank page.
// Returns false when the job could not be started or a page could not be added.
bool stampaDocumento(const QTextDocument &documento, QPrinter &stampante, const QMargins &marginiTwips);
