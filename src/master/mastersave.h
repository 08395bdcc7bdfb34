#pragma once

#include <QString>

namespace kalawa {

// The outcome of saving an outlet, a canvaser or an agent.
struct MasterSave
{
    enum Status { Saved, MissingId, MissingName, Duplicate, NotFound }; // NotFound: an edit of an id not stored
    Status status = Saved;
    QString storedName; // with Duplicate: the name stored under the id
};

} // namespace kalawa
