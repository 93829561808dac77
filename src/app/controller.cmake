# the controller library vorlenta_app
