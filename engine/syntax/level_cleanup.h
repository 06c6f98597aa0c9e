// What a program or do-file level leaves behind when it ends: its local
// macros, the r() results it posted, and the temporary objects and variables
// named since the level began.
//
// Needs: the pool, the macro store's level kinds, the stored results, the
// temporary names of engine/system, the parse record (to drop variables).
#pragma once

void level_end_cleanup(int mark, bool post_return);
void level_drop_tempvars(int mark);
