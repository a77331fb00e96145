#pragma once

// Turns the saved views of the earlier notebook's local database ("localdb.sqlite"
// with its pictures in "media", both in the local application-data folder) into
// cards of the cards store, once. The database is deleted when every view became a
// card; when some could not, it is set aside beside itself and the pictures stay;
// when it cannot be read, both stay and the next start tries again. Runs before the
// application's own card manager exists: both open the one store.
void ImportLegacyLocalDatabase();
