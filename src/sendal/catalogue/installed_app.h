// One installed program of the suite, as the catalogue page lists it.
#pragma once

#include <string>

#include "util/json.h"

namespace orvik::sendal {

struct InstalledApp {
  std::string key;       // what identifies its entry (a desktop-file ID here)
  std::string name;      // its display name
  std::string version;   // "" where the entry does not say
  std::string location;  // its folder, "" when unknown
  std::string icon;      // its icon as the entry gives it
};

// The object the page reads, keys in ascending order: icon, key, location, name, version.
Json to_json(const InstalledApp& app);

}  // namespace orvik::sendal
