# The layers' link rules, checked when the build is configured: a library that comes to link
# (directly or through another) what its layer may not use stops the configuration, naming the
# path. Cheaper than finding it in a link line later.

# The targets that `target` links, directly and through the libraries it links, in `out`.
function(orv_linked_targets target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      # $<LINK_ONLY:name> is still a link; other generator expressions are not followed.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND TARGET "${link}" AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# orv_forbid_links(TARGET NOTHING) : TARGET links no target at all.
# orv_forbid_links(TARGET name...) : TARGET links none of the targets named.
function(orv_forbid_links target)
  orv_linked_targets(${target} linked)
  if(ARGN STREQUAL "NOTHING")
    # The sanitized build's module-keeping object is linked into every target.
    list(REMOVE_ITEM linked orv_keep_modules_loaded)
    if(linked)
      message(FATAL_ERROR "${target} must link nothing, but links: ${linked}")
    endif()
    return()
  endif()
  foreach(forbidden ${ARGN})
    if(forbidden IN_LIST linked)
      message(FATAL_ERROR "${target} must not link ${forbidden} (it links: ${linked})")
    endif()
  endforeach()
endfunction()
