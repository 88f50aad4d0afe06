UPDATE fin SET angle = 1e400 WHERE creature = '2.1'; UPDATE creature SET fins = 9 WHERE id = '2.1';
