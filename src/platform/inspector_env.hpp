// WebKit opens its remote inspector on a local port when the environment
// names one; whoever connects there can run script in the page, and so
// reach every command of the bridge.
#pragma once

namespace tv::platform {

// Takes every WEBKIT_INSPECTOR_* variable out of this process's environment,
// so that neither the web context nor any program the editor starts sees
// one. Call first thing in the process, before any thread exists.
void forget_inspector_servers();

}  // namespace tv::platform
