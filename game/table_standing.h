// Where the record stands on a record table the player named: the table's best entries are
// fetched once, in the background, and the record map says the record's rank once they are in.
// Nothing waits on the network, and with no table named nothing is sent anywhere.
#pragma once
#include <string>

// Starts the one fetch from the table at `url` (--records-url, or the config file's).
void StartStandingFetch(const std::string& url);
// The line the record map writes under the count for a record of `gifts`: "rank 12", "rank
// 100+" when it is below the table's best hundred, or "" while nothing is known.
std::string StandingNote(int gifts);
// The table named in the config file, "$XDG_CONFIG_HOME/giftrelay/giftrelay.conf" (else
// "~/.config/giftrelay/giftrelay.conf"): its "records-url = URL" line, or "".
std::string ConfiguredRecordsUrl();
