UPDATE outside_change SET render_frequency = 0 WHERE seq = 3;
