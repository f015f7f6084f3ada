/* Forced into every FreeType source of the page's build (-include): FreeType
   then registers only the modules listed in pyoko-ftmodule.h. */
#define FT_CONFIG_MODULES_H <pyoko-ftmodule.h>
