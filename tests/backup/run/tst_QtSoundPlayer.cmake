# The end sound through Qt Multimedia: needs the sound layer, which only the
# GUI build has.
if(TARGET platform_sound)
    project_add_qtest(tst_QtSoundPlayer
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_QtSoundPlayer.cpp
        LIBS platform_sound test_support)
endif()
