# Release hardening: buffer-overflow checks of the C library (_FORTIFY_SOURCE=2, which needs
# optimisation), stack protection, and a relocation table made read-only after start (full RELRO with
# immediate binding). Left out of the sanitizer and fuzz builds, whose run-time libraries replace the
# same functions and whose Debug builds have no optimisation for _FORTIFY_SOURCE.
option(PLANEVIEW_HARDEN "Harden release builds (_FORTIFY_SOURCE, stack protector, RELRO)" ON)

if(PLANEVIEW_HARDEN AND NOT PLANEVIEW_SANITIZE AND NOT PLANEVIEW_SANITIZE_THREAD AND NOT PLANEVIEW_FUZZ)
  set(release_configs "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # -U first: some compilers define their own level, and a redefinition would warn.
  add_compile_options("$<${release_configs}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  add_link_options("$<${release_configs}:LINKER:-z,relro,-z,now>")
  unset(release_configs)
endif()
