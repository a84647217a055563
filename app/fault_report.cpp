#include "app/fault_report.h"

#include <string>
#include <vector>

#include "app/post_text.h"
#include "doorkit/call/local_console.h"
#include "doorkit/files/door_log.h"

namespace scrawlx {

void ReportFault(App& app, std::string_view fault) {
  if (doorkit::DoorConsolePresent(app.Door) && doorkit::StandardErrorIsTerminal()) return;
  std::vector<int> caller = CallerDescriptors(app.Setup);
  // A path read from a link may hold any byte; the log gets none of the controls.
  doorkit::LogLine("scrawlx: " + WithoutControlBytes(fault), caller);
}

}  // namespace scrawlx
