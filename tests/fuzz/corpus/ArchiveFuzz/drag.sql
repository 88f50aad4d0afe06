INSERT INTO outside_change VALUES (3, 0, 85, 0, 1, 1, 0.1, 0.2, 0.0, 0, 0);
