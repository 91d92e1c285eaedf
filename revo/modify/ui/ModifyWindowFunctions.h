// What the trim, leak and shell modification windows share about the data they edit.
#pragma once

class CTrimEditSession;
class QDialog;

/// Once the model project `session` edits goes (closed, reopened or replaced under the window),
/// `dialog` takes no more input at once and then closes as Cancel, telling the user that its
/// changes were not kept. Deleting a window from within the element's destruction is never safe:
/// the close waits for the event loop.
void CloseWhenEditedDataGo(QDialog* dialog, CTrimEditSession& session);
