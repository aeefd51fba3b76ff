-- Creates a session with one stereo track holding one take recorded from the dummy backend's
-- silent inputs; the test then puts its own audio into the take's files (interchange/take/
-- audiofiles/*%L.wav and *%R.wav).
-- Environment: VELMOR_SESSION_DIR, VELMOR_TAKE_SECONDS.
local dir = os.getenv ("VELMOR_SESSION_DIR")
local seconds = tonumber (os.getenv ("VELMOR_TAKE_SECONDS"))

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (dir, "take", 48000)
assert (session, "no session")

local tracks = session:new_audio_track (2, 2, nil, 1, "Take", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
session:maybe_enable_record (false)
session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)

session:save_state ("", false, false, false, false, false)
-- Out without closing the session: Ardour 7.3's interpreter now and then corrupts its heap while
-- it tears a session down (with its own plug-ins as well), after everything is written.
os.exit (0)
