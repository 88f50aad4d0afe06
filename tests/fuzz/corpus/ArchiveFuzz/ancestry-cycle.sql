UPDATE creature SET parent_a = '10.0' WHERE generation = 9;
