// Finishing a custom-scheme request with a status, a content type, a body
// and headers.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace tv::platform {

using HeaderList = std::vector<std::pair<const char*, std::string>>;

void answer_scheme_request(WebKitURISchemeRequest* request, guint status, const char* type, std::string body,
                           const HeaderList& headers);

}  // namespace tv::platform
