# The soundtrack generator's tests need the generator itself and libopenmpt to play its output.
if(TARGET xmcompose)
  target_link_libraries(test_tools PRIVATE xmcompose PkgConfig::OPENMPT)
endif()
