/*
 * Shows a help topic through the platform's help viewer, when one is present.
 */
#include "browser/help/guide.h"

#include "browser/program.h"
#include "text/files.h"

namespace mirabo {

void OpenGuide(Program& program, int context) {
  program.app.SetCursor(ui::Cursor::HourGlass);
  // Without a viewer nothing opens, but the cursor still returns to the arrow.
  if (platform::HelpViewer* viewer = program.platform.help)
    viewer->ShowTopic(text::LocalPath(program.app.help_file), context);
  program.app.SetCursor(ui::Cursor::Arrow);
}

}  // namespace mirabo
